// SPDX-License-Identifier: MIT
// The dev backend's auth, REST and functions routes over the real database: row
// security through REST (also with a forged user_id), the REST error bodies, the auth
// flows the client relies on, and fault injection.
#include "tests/backend/DevBackendFixture.h"
#include "tools/devbackend/FaultPlan.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTest>

using namespace lw;
using test::HttpProbe;

namespace {

// Builds the body of an upsert: a JSON array holding one row, in which the id also serves as
// origin_id and what the tests don't vary is fixed. The compact form matters, because restErrors
// looks for the exact text "user_id":"" in it and a space after the colon would make that search
// miss. The array can also be set as it is into the "rows" argument of a procedure call.
QByteArray promptRows(const QString& id, const QString& userId, const QString& title,
                      const QString& updatedAt) {
    return QJsonDocument(QJsonArray{QJsonObject{{"id", id},
                                                {"user_id", userId},
                                                {"origin_id", id},
                                                {"category_id", "c"},
                                                {"title", title},
                                                {"prompt", "p"},
                                                {"created_at", "2024-05-01T10:00:00.000Z"},
                                                {"updated_at", updatedAt},
                                                {"sort_order", 1}}})
        .toJson(QJsonDocument::Compact);
}

// The columns list names the same nine keys that promptRows writes, each in encoded double quotes
// (%22), so a key added there has to be added here too. on_conflict=id makes the id decide whether
// a row already exists.
const QByteArray upsertPath =
    "/rest/v1/prompt_entries?on_conflict=id&columns=%22id%22,%22user_id%22,%22origin_id%22,"
    "%22category_id%22,%22title%22,%22prompt%22,%22created_at%22,%22updated_at%22,%22sort_order%22";
// Asks for an existing row with the same id to be updated. Without this header and on_conflict a
// repeated id is an error, which the "duplicate key" case of restErrors relies on.
const std::pair<QByteArray, QByteArray> merge{"Prefer", "resolution=merge-duplicates"};

} // namespace

// One backend and one database serve the whole class, and the test functions run in the order they
// are declared, so rows stay behind for later ones. The row a1 from rowSecurityThroughRest is read
// again in deleteAccountFunction, and p1 from readsFilterOrderAndPage is the existing key in
// restErrors. Moving a function, or running one by itself, can therefore make it fail. A test that
// changes a backend setting has to put it back for those after it.
class TestDevBackendRest : public QObject {
    Q_OBJECT

    test::DevBackendFixture fx;
    // The owner of the rows that the shared tests write; b is the other signed-in user, who must
    // not reach them.
    test::DevBackendFixture::Account a;
    test::DevBackendFixture::Account b;

    // Reads the title through REST with the given user's own token, so row security applies to the
    // lookup. A row that is hidden, missing or answered with an error gives an empty string, since
    // the JSON lookups fall through to empty values; a comparison with a real title thus also
    // proves that the row is visible.
    QString titleOf(const test::DevBackendFixture::Account& who, const QString& id) {
        const auto answer = fx.http.send("GET", "/rest/v1/prompt_entries?select=title&id=eq." + id, {},
                                         {HttpProbe::bearer(who.accessToken)});
        return answer.json().toArray().at(0).toObject().value("title").toString();
    }

  private Q_SLOTS:
    // QtTest runs this first and skips the test functions if it fails, so a sign-up that yields no
    // token is reported here once and not as a string of 401 answers later.
    void initTestCase() {
        LW_START_FIXTURE(fx);
        a = fx.signUp("a@example.test");
        b = fx.signUp("b@example.test");
        QVERIFY(!a.accessToken.isEmpty() && !b.accessToken.isEmpty());
    }
    void cleanupTestCase() { fx.stop(); }

    // A writes the row a1, then B tries each way to read or change it. B's writes carry times in
    // 2030 or 2031, later than the row's 2024, so a refusal can't be put down to B's data being
    // older. The answers differ by route: a row that breaks a policy gives 403, while an update or
    // delete that finds no visible row succeeds with nothing changed.
    void rowSecurityThroughRest() {
        auto& http = fx.http;
        QCOMPARE(http.send("POST", upsertPath, promptRows("a1", a.id, "A-row", "2024-05-01T10:00:00Z"),
                           {HttpProbe::bearer(a.accessToken), merge})
                     .status,
                 201);
        QCOMPARE(titleOf(a, "a1"), QStringLiteral("A-row"));

        // B reads nothing of A-row, by id, by user or unfiltered.
        QCOMPARE(http.send("GET", "/rest/v1/prompt_entries?id=eq.a1", {}, {HttpProbe::bearer(b.accessToken)})
                     .json()
                     .toArray()
                     .size(),
                 0);
        QCOMPARE(http.send("GET", "/rest/v1/prompt_entries?user_id=eq." + a.id, {},
                           {HttpProbe::bearer(b.accessToken)})
                     .json()
                     .toArray()
                     .size(),
                 0);
        QCOMPARE(http.send("GET", "/rest/v1/prompt_entries", {}, {HttpProbe::bearer(b.accessToken)})
                     .json()
                     .toArray()
                     .size(),
                 0);

        // B-row changes to A-row row: forged owner, B as owner, guarded procedure, patch, delete.
        const auto forged =
            http.send("POST", upsertPath, promptRows("a1", a.id, "B-row", "2030-01-01T00:00:00Z"),
                      {HttpProbe::bearer(b.accessToken), merge});
        // 42501 is PostgreSQL's code for insufficient privilege; the REST layer passes it on in
        // the body and answers 403 for it.
        QCOMPARE(forged.status, 403);
        QCOMPARE(forged.json().toObject().value("code").toString(), QStringLiteral("42501"));
        // The new row names B as its owner, so its user_id is honest, but the id collides with A's
        // row. PostgreSQL raises an error when the conflicting row is barred by the update policy;
        // it does not skip the row silently.
        QCOMPARE(http.send("POST", upsertPath, promptRows("a1", b.id, "B-row", "2030-01-01T00:00:00Z"),
                           {HttpProbe::bearer(b.accessToken), merge})
                     .status,
                 403);
        // An unused id with A as owner: nothing conflicts, so this tests the check on inserted
        // rows by itself.
        QCOMPARE(http.send("POST", upsertPath, promptRows("b-new", a.id, "B-row", "2030-01-01T00:00:00Z"),
                           {HttpProbe::bearer(b.accessToken), merge})
                     .status,
                 403);
        // The procedure takes its rows as a named argument, so the array is wrapped in an object
        // under the key "rows".
        const QByteArray rpcBody =
            "{\"rows\":" + promptRows("a1", a.id, "B-row", "2030-01-01T00:00:00Z") + "}";
        const auto rpc = http.send("POST", "/rest/v1/rpc/upsert_prompt_entries_guarded", rpcBody,
                                   {HttpProbe::bearer(b.accessToken)});
        QCOMPARE(rpc.status, 403);
        QCOMPARE(rpc.json().toObject().value("code").toString(), QStringLiteral("42501"));
        const auto patch =
            http.send("PATCH", "/rest/v1/prompt_entries?id=eq.a1",
                      QByteArray("{\"title\":\"B-row\",\"user_id\":\"") + b.id.toUtf8() + "\"}",
                      {HttpProbe::bearer(b.accessToken), {"Prefer", ""}});
        // A 204 does not mean that a row changed. A's row is invisible to B, the filter matches
        // nothing and the request still succeeds; the title read at the end of these attempts is
        // what shows that the row was left alone.
        QCOMPARE(patch.status, 204);
        QCOMPARE(patch.header("Content-Range"), QByteArray("*/*"));
        // There is no function x, yet the answer is 405 and not the 404 that an unknown function
        // gives to a POST: the method is refused before the name matters.
        QCOMPARE(http.send("PATCH", "/rest/v1/rpc/x", "{}", {HttpProbe::bearer(b.accessToken)}).status, 405);
        QCOMPARE(http.send("DELETE", "/rest/v1/prompt_entries?id=in.(%22a1%22)", {},
                           {HttpProbe::bearer(b.accessToken), {"Prefer", ""}})
                     .status,
                 204);
        // This procedure answers with a bare number, the count of rows it patched. For a row that
        // B can't see that is 0, with no error, unlike the guarded upsert above.
        QCOMPARE(http.send("POST", "/rest/v1/rpc/patch_prompt_entries_guarded",
                           R"({"rows":[{"id":"a1","title":"B-row","updated_at":"2031-01-01T00:00:00Z"}]})",
                           {HttpProbe::bearer(b.accessToken)})
                     .body,
                 QByteArray("0"));
        // Called by B, this must leave A's data in place, so it comes before the final read of A's
        // title.
        QCOMPARE(http.send("POST", "/rest/v1/rpc/delete_user_data", "{}", {HttpProbe::bearer(b.accessToken)})
                     .status,
                 204);
        // Settles the calls above that answered with success: had the patch, the delete or one of
        // the procedures reached a1, the title would be B-row or empty.
        QCOMPARE(titleOf(a, "a1"), QStringLiteral("A-row"));

        // Without a user token (anon) nothing is readable.
        QCOMPARE(http.send("GET", "/rest/v1/prompt_entries").status, 401);
    }

    // Adds p0 to p4 for A beside the existing a1. The expected pages below are worked out from
    // exactly these six rows.
    void readsFilterOrderAndPage() {
        auto& http = fx.http;
        for (int i = 0; i < 5; ++i)
            QCOMPARE(http.send("POST", upsertPath,
                               promptRows(QStringLiteral("p%1").arg(i), a.id, QStringLiteral("t%1").arg(i),
                                          "2024-05-01T10:00:00Z"),
                               {HttpProbe::bearer(a.accessToken), merge})
                         .status,
                     201);
        // The third value in the list, "x,y", holds a comma inside its quotes and must be taken as
        // one id, which matches no row. That leaves p1 and p3, turned round by the descending
        // order.
        const auto in = http.send("GET",
                                  "/rest/v1/prompt_entries?select=id&user_id=eq." + a.id +
                                      "&id=in.(%22p1%22,%22p3%22,%22x,y%22)&order=id.desc",
                                  {}, {HttpProbe::bearer(a.accessToken)});
        QCOMPARE(in.json(), QJsonDocument::fromJson(R"([{"id":"p3"},{"id":"p1"}])").array());
        // Two rows from the start are numbered 0-1, and the star stands for a total that was not
        // counted.
        QCOMPARE(in.header("Content-Range"), QByteArray("0-1/*"));
        // The star in like.p* is the wildcard. Of p0 to p4, offset 1 skips p0 and limit 2 takes p1
        // and p2, so the range starts at the offset: 1-2. Without the filter a1 would sort first
        // and the page would be p0 and p1.
        const auto page =
            http.send("GET", "/rest/v1/prompt_entries?select=id&id=like.p*&order=id&offset=1&limit=2", {},
                      {HttpProbe::bearer(a.accessToken)});
        QCOMPARE(page.json(), QJsonDocument::fromJson(R"([{"id":"p1"},{"id":"p2"}])").array());
        QCOMPARE(page.header("Content-Range"), QByteArray("1-2/*"));
        // No order is given, which is harmless because A's rows share one update time. The value
        // was sent with a Z and comes back with +00:00, so a client must not compare timestamps as
        // text.
        const auto live =
            http.send("GET", "/rest/v1/prompt_entries?select=updated_at&deleted_at=is.null&limit=1", {},
                      {HttpProbe::bearer(a.accessToken)});
        QCOMPARE(live.json().toArray().at(0).toObject().value("updated_at").toString(),
                 QStringLiteral("2024-05-01T10:00:00+00:00"));
    }

    // Codes that start with PGRST come from the REST layer, before or instead of a statement; the
    // five-character ones are PostgreSQL's own error codes passed through. Each row gives the
    // request and the status and code it must produce.
    void restErrors_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("unknown table")
            << QByteArray("GET") << "/rest/v1/nope" << QByteArray() << 404 << "PGRST205";
        QTest::newRow("unknown function")
            << QByteArray("POST") << "/rest/v1/rpc/nope" << QByteArray("{}") << 404 << "PGRST202";
        // The function exists but has no argument called data. Functions are looked up by name and
        // argument names together, so this gives the same code as an unknown function.
        QTest::newRow("wrong argument name")
            << QByteArray("POST") << "/rest/v1/rpc/upsert_prompt_entries_guarded"
            << QByteArray(R"({"data":[]})") << 404 << "PGRST202";
        QTest::newRow("unknown column")
            << QByteArray("GET") << "/rest/v1/prompt_entries?select=nope" << QByteArray() << 400 << "42703";
        QTest::newRow("bad filter") << QByteArray("GET") << "/rest/v1/prompt_entries?id=zz.1" << QByteArray()
                                    << 400 << "PGRST100";
        QTest::newRow("bad body") << QByteArray("PATCH") << "/rest/v1/prompt_entries?id=eq.1"
                                  << QByteArray("{") << 400 << "PGRST102";
        QTest::newRow("bad number") << QByteArray("PATCH") << "/rest/v1/prompt_entries?id=eq.p1"
                                    << QByteArray(R"({"sort_order":"x"})") << 400 << "22P02";
        // Gives nothing but an id, so a required column is left without a value and the database
        // refuses the insert.
        QTest::newRow("not null") << QByteArray("POST") << "/rest/v1/prompt_entries"
                                  << QByteArray(R"([{"id":"nn"}])") << 400 << "23502";
        // p1 already exists, and without the merge header and on_conflict this is a plain insert,
        // hence the 409. The empty owner is a placeholder that restErrors fills in with A's id
        // before sending.
        QTest::newRow("duplicate key") << QByteArray("POST") << "/rest/v1/prompt_entries"
                                       << promptRows("p1", "", "", "2024-05-01T10:00:00Z") << 409 << "23505";
    }
    void restErrors() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        // Puts A's id where the table left the owner empty. Bodies without that exact text go out
        // unchanged.
        body.replace("\"user_id\":\"\"", "\"user_id\":\"" + a.id.toUtf8() + "\"");
        const auto answer = fx.http.send(method, path, body, {HttpProbe::bearer(a.accessToken)});
        QCOMPARE(answer.status, status);
        const QJsonObject error = answer.json().toObject();
        QCOMPARE(error.value("code").toString(), code);
        // The client may read these three keys whatever the error, so they must be present even
        // when they hold null.
        QVERIFY(error.contains("message") && error.contains("details") && error.contains("hint"));
    }

    void gatewayAndTokenChecks() {
        auto& http = fx.http;
        // The last argument, false, keeps the probe from adding its own API key. The key is
        // checked ahead of the REST layer, which is why this error has a message but no code.
        const auto noKey = http.send("GET", "/rest/v1/prompt_entries", {}, {}, false);
        QCOMPARE(noKey.status, 401);
        QCOMPARE(noKey.json().toObject().value("message").toString(),
                 QStringLiteral("No API key found in request"));
        QVERIFY(!noKey.json().toObject().contains("code"));
        const auto wrongKey =
            http.send("GET", "/auth/v1/user", {}, {{"apikey", "sb_publishable_wrong"}}, false);
        QCOMPARE(wrongKey.json().toObject().value("message").toString(), QStringLiteral("Invalid API key"));
        // Swaps the last three characters of the token, which belong to its signature, and keeps
        // the claims and the length. The refusal must therefore come from checking the signature.
        const auto forgedToken =
            http.send("GET", "/rest/v1/prompt_entries", {},
                      {HttpProbe::bearer(a.accessToken.left(a.accessToken.size() - 3) + "abc")});
        QCOMPARE(forgedToken.status, 401);
        QCOMPARE(forgedToken.json().toObject().value("code").toString(), QStringLiteral("PGRST301"));

        // A lifetime of minus ten seconds makes the sign-up return a token that has already
        // expired, so the test needs no waiting. The normal 3600 is restored at once, before any
        // check can leave the function, because later tests sign up on the same backend.
        fx.backend->setAccessTokenSeconds(-10);
        const auto expired = fx.signUp("expired@example.test");
        fx.backend->setAccessTokenSeconds(3600);
        const auto late =
            http.send("GET", "/rest/v1/prompt_entries", {}, {HttpProbe::bearer(expired.accessToken)});
        QCOMPARE(late.status, 401);
        QCOMPARE(late.json().toObject().value("message").toString(), QStringLiteral("JWT expired"));
        QVERIFY(late.header("WWW-Authenticate").contains("invalid_token"));
        // The same expired token gets 401 from REST but 403 from the auth route, so a client has
        // to treat both as a reason to refresh.
        QCOMPARE(http.send("GET", "/auth/v1/user", {}, {HttpProbe::bearer(expired.accessToken)}).status, 403);
    }

    // Auth errors come in two shapes, chosen by the request's version header. Without it the body
    // uses error_code and msg; with 2024-01-01 it uses code and message. The same wrong password
    // is sent both ways to compare them.
    void authErrorShapes() {
        auto& http = fx.http;
        const QByteArray wrong = R"({"email":"a@example.test","password":"wrong-pass"})";
        const auto legacy = http.send("POST", "/auth/v1/token?grant_type=password", wrong);
        QCOMPARE(legacy.status, 400);
        QCOMPARE(legacy.json().toObject().value("error_code").toString(),
                 QStringLiteral("invalid_credentials"));
        QCOMPARE(legacy.json().toObject().value("msg").toString(),
                 QStringLiteral("Invalid login credentials"));
        QCOMPARE(legacy.header("x-sb-error-code"), QByteArray("invalid_credentials"));
        const auto versioned = http.send("POST", "/auth/v1/token?grant_type=password", wrong,
                                         {{"X-Supabase-Api-Version", "2024-01-01"}});
        QCOMPARE(versioned.json().toObject().value("code").toString(), QStringLiteral("invalid_credentials"));
        QCOMPARE(versioned.json().toObject().value("message").toString(),
                 QStringLiteral("Invalid login credentials"));
        // Three characters are too few for a password. The reasons come as a list inside
        // weak_password, apart from the general error code.
        const auto weak =
            http.send("POST", "/auth/v1/signup", R"({"email":"w@example.test","password":"abc"})");
        QCOMPARE(weak.status, 422);
        QCOMPARE(weak.json()
                     .toObject()
                     .value("weak_password")
                     .toObject()
                     .value("reasons")
                     .toArray()
                     .at(0)
                     .toString(),
                 QStringLiteral("length"));
        QCOMPARE(
            http.send("POST", "/auth/v1/signup", R"({"email":"a@example.test","password":"secret-pass"})")
                .json()
                .toObject()
                .value("error_code")
                .toString(),
            QStringLiteral("user_already_exists"));
        // A body without the refresh token is refused in a third shape, with the code under
        // "error".
        const auto missing = http.send("POST", "/auth/v1/token?grant_type=refresh_token", "{}");
        QCOMPARE(missing.json().toObject().value("error").toString(), QStringLiteral("invalid_request"));
    }

    void signUpWithConfirmation() {
        auto& http = fx.http;
        // Confirmation is required for this single sign-up. The setting goes back before the first
        // check, since a failing QCOMPARE leaves the function at once and would otherwise let
        // later sign-ups end without a token.
        fx.backend->setAutoConfirm(false);
        const auto pending = http.send("POST", "/auth/v1/signup",
                                       R"({"email":"Confirm@Example.test","password":"secret-pass"})");
        fx.backend->setAutoConfirm(true);
        QCOMPARE(pending.status, 200);
        QVERIFY(!pending.json().toObject().contains("access_token"));
        QCOMPARE(pending.json().toObject().value("email").toString(), QStringLiteral("confirm@example.test"));
        const QByteArray login = R"({"email":"confirm@example.test","password":"secret-pass"})";
        QCOMPARE(http.send("POST", "/auth/v1/token?grant_type=password", login)
                     .json()
                     .toObject()
                     .value("error_code")
                     .toString(),
                 QStringLiteral("email_not_confirmed"));
        // Confirms the address directly on the backend, in place of following a mailed link. The
        // identical login that was just refused then returns a token.
        QVERIFY(fx.backend->auth().confirmEmail("confirm@example.test"));
        QVERIFY(http.send("POST", "/auth/v1/token?grant_type=password", login)
                    .json()
                    .toObject()
                    .contains("access_token"));
    }

    // Follows a chain of refresh tokens, each use giving the next: the sign-up's token yields
    // second, and second yields a third. How an old token is answered depends on how far back in
    // the chain it is.
    void refreshRotates() {
        auto& http = fx.http;
        const auto user = fx.signUp("rotate@example.test");
        const auto refresh = [&](const QString& token) {
            return http.send("POST", "/auth/v1/token?grant_type=refresh_token",
                             QJsonDocument(QJsonObject{{"refresh_token", token}}).toJson());
        };
        const auto first = refresh(user.refreshToken);
        QCOMPARE(first.status, 200);
        const QString second = first.json().toObject().value("refresh_token").toString();
        QVERIFY(second != user.refreshToken);
        // The used token is still the parent of the active one: it answers with that one.
        QCOMPARE(refresh(user.refreshToken).json().toObject().value("refresh_token").toString(), second);
        QCOMPARE(refresh(second).status, 200);
        // Using second has made the third token the active one, so the sign-up's token is now two
        // steps back and no longer its parent. The request that was still answered a moment ago is
        // now refused as reuse.
        const auto reused = refresh(user.refreshToken);
        QCOMPARE(reused.status, 400);
        QCOMPARE(reused.json().toObject().value("error_code").toString(),
                 QStringLiteral("refresh_token_already_used"));
        QCOMPARE(refresh("unknown").json().toObject().value("error_code").toString(),
                 QStringLiteral("refresh_token_not_found"));
    }

    // Plays both sides of the PKCE sign-in: the browser part, which opens the page and submits the
    // form without an API key, and the app part, which trades the code for a session. The
    // challenge travels in the first part and the verifier in the second, and the backend has to
    // match them.
    void pkceFlowWithTheAuthorizePage() {
        auto& http = fx.http;
        // Twenty letters v and thirty other characters make 50, within the 43 to 128 that PKCE
        // allows, and the four permitted punctuation marks are included.
        const QByteArray verifier = QByteArray("v").repeated(20) + "-._~0123456789abcdefghijklmnop";
        // The challenge is the SHA-256 hash in URL-safe base64 without padding: 32 bytes become 43
        // characters. Padding or the ordinary alphabet would give a different text from the one
        // the verifier is checked against.
        const QByteArray challenge =
            QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        // Used twice, as the query of the page and as the start of the submitted form, so it has
        // to be percent-encoded already.
        const QString query =
            "provider=google&redirect_to=lanternwise%3A%2F%2Flogin-callback&code_challenge=" + challenge +
            "&code_challenge_method=s256";
        const auto page = http.send("GET", "/auth/v1/authorize?" + query, {}, {}, false);
        QCOMPARE(page.status, 200);
        QVERIFY(page.body.contains("<form"));
        const auto consent = http.send("POST", "/auth/v1/authorize",
                                       (query + "&email=oauth%40example.test&name=Ada+Lovelace").toUtf8(),
                                       {{"Content-Type", "application/x-www-form-urlencoded"}}, false);
        QCOMPARE(consent.status, 302);
        const QUrl callback(QString::fromUtf8(consent.header("Location")));
        QCOMPARE(callback.scheme(), QStringLiteral("lanternwise"));
        const QString code = QUrlQuery(callback).queryItemValue("code");
        QVERIFY(!QUuid::fromString(code).isNull());
        // The letter v occurs just in the first twenty characters, so the replacement gives a
        // verifier of equal length and valid characters that differs in its hash alone.
        const auto bad =
            http.send("POST", "/auth/v1/token?grant_type=pkce",
                      QJsonDocument(QJsonObject{{"auth_code", code},
                                                {"code_verifier", QString(verifier).replace('v', 'w')}})
                          .toJson());
        QCOMPARE(bad.json().toObject().value("error_code").toString(), QStringLiteral("bad_code_verifier"));
        // A code is single use; a fresh one with the right verifier signs in.
        const auto again = http.send("POST", "/auth/v1/authorize",
                                     (query + "&email=oauth%40example.test").toUtf8(), {}, false);
        const QString code2 =
            QUrlQuery(QUrl(QString::fromUtf8(again.header("Location")))).queryItemValue("code");
        const auto good = http.send(
            "POST", "/auth/v1/token?grant_type=pkce",
            QJsonDocument(QJsonObject{{"auth_code", code2}, {"code_verifier", QString::fromLatin1(verifier)}})
                .toJson());
        QCOMPARE(good.status, 200);
        const QJsonObject user = good.json().toObject().value("user").toObject();
        QCOMPARE(user.value("app_metadata").toObject().value("provider").toString(),
                 QStringLiteral("google"));
        // The second consent sent no name, so this value was stored at the first one, for the same
        // address. It also shows that the plus sign in the form was read as a space.
        QCOMPARE(user.value("user_metadata").toObject().value("full_name").toString(),
                 QStringLiteral("Ada Lovelace"));
        QCOMPARE(http.send("GET",
                           "/auth/v1/"
                           "authorize?provider=google&redirect_to=https%3A%2F%2Fevil.example&code_challenge="
                           "x&code_challenge_method=s256",
                           {}, {}, false)
                     .status,
                 400);
    }

    void logoutEndsTheSession() {
        auto& http = fx.http;
        const auto user = fx.signUp("logout@example.test");
        QCOMPARE(http.send("GET", "/auth/v1/user", {}, {HttpProbe::bearer(user.accessToken)})
                     .json()
                     .toObject()
                     .value("email")
                     .toString(),
                 QStringLiteral("logout@example.test"));
        QCOMPARE(http.send("POST", "/auth/v1/logout?scope=local", {}, {HttpProbe::bearer(user.accessToken)})
                     .status,
                 204);
        // The access token has not expired and its signature is still good, so the 403 shows that
        // the auth route also looks up the session behind it. The refresh token ends with the
        // session too.
        const auto after = http.send("GET", "/auth/v1/user", {}, {HttpProbe::bearer(user.accessToken)});
        QCOMPARE(after.status, 403);
        QCOMPARE(after.json().toObject().value("error_code").toString(), QStringLiteral("session_not_found"));
        QCOMPARE(http.send("POST", "/auth/v1/token?grant_type=refresh_token",
                           QJsonDocument(QJsonObject{{"refresh_token", user.refreshToken}}).toJson())
                     .status,
                 400);
        // An address without an account gets the same plain success, so the answer does not tell
        // whether the account exists.
        QCOMPARE(http.send("POST", "/auth/v1/recover", R"({"email":"nobody@example.test"})").status, 200);
    }

    void deleteAccountFunction() {
        auto& http = fx.http;
        const auto user = fx.signUp("leaving@example.test");
        QCOMPARE(http.send("POST", upsertPath, promptRows("leaving-1", user.id, "t", "2024-05-01T10:00:00Z"),
                           {HttpProbe::bearer(user.accessToken), merge})
                     .status,
                 201);
        QCOMPARE(http.send("POST", "/functions/v1/delete_account", {})
                     .json()
                     .toObject()
                     .value("message")
                     .toString(),
                 QStringLiteral("Missing authorization header"));
        const auto done =
            http.send("POST", "/functions/v1/delete_account", {}, {HttpProbe::bearer(user.accessToken)});
        QCOMPARE(done.status, 200);
        QCOMPARE(done.json().toObject().value("deleted").toBool(), true);
        // Counted on the database connection itself: through REST, a row hidden by row security
        // would look the same as a deleted one.
        QCOMPARE(fx.db->connection()
                     .exec("SELECT count(*) FROM public.prompt_entries WHERE id = 'leaving-1'")
                     .text(),
                 QStringLiteral("0"));
        QCOMPARE(http.send("POST", "/auth/v1/token?grant_type=password",
                           R"({"email":"leaving@example.test","password":"secret-pass"})")
                     .status,
                 400);
        // The token outlives its user, so a repeated call has to be refused because the account is
        // gone.
        QCOMPARE(http.send("POST", "/functions/v1/delete_account", {}, {HttpProbe::bearer(user.accessToken)})
                     .status,
                 401);
        QCOMPARE(titleOf(a, "a1"), QStringLiteral("A-row"));
    }

    // A fault is planned on the backend and taken by the next request whose path starts with its
    // prefix. Each one here is used up before the next is added, so that none is left to hit a
    // later request.
    void faultInjection() {
        auto& http = fx.http;
        fx.backend->faults().add(
            {.pathPrefix = "/rest/v1/", .status = 409, .code = "23505", .message = "duplicate key"});
        // A plain read can't cause a duplicate key error, so this answer can have come from
        // nothing but the planned fault.
        const auto injected =
            http.send("GET", "/rest/v1/prompt_entries", {}, {HttpProbe::bearer(a.accessToken)});
        QCOMPARE(injected.status, 409);
        QCOMPARE(injected.json().toObject().value("code").toString(), QStringLiteral("23505"));
        QCOMPARE(http.send("GET", "/rest/v1/prompt_entries", {}, {HttpProbe::bearer(a.accessToken)}).status,
                 200); // one-shot
        fx.backend->faults().add({.pathPrefix = "/auth/v1/token", .status = 503});
        QCOMPARE(http.send("POST", "/auth/v1/token?grant_type=password", "{}").status, 503);
        // A reset leaves no HTTP answer to inspect, so the check is on the network error and not
        // on a status.
        fx.backend->faults().add({.pathPrefix = "/rest/v1/", .resetConnection = true});
        QVERIFY(http.send("GET", "/rest/v1/prompt_entries", {}, {HttpProbe::bearer(a.accessToken)}).error !=
                QNetworkReply::NoError);
        // With a delay and no status the request is still handled normally, just later. The check
        // allows 10 ms less than the planned 300 for the coarseness of timers.
        fx.backend->faults().add({.pathPrefix = "/auth/v1/user", .delayMs = 300});
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(http.send("GET", "/auth/v1/user", {}, {HttpProbe::bearer(a.accessToken)}).status, 200);
        QVERIFY(timer.elapsed() >= 290);
    }

    // The command line's fault texts: what they plan, and the malformed ones refused.
    void faultTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("times");
        QTest::newRow("refusal five times")
            << "path=/rest/v1/rpc/apply_upload_transaction,status=400,code=23502,times=5" << true
            << "/rest/v1/rpc/apply_upload_transaction" << 400 << "23502" << 5;
        // Shows the values for settings left out: status 0, an empty code and one use. reset is a
        // bare word without a value.
        QTest::newRow("reset once") << "path=/sync/stream,reset" << true << "/sync/stream" << 0 << "" << 1;
        // In this row and the other refused ones the last three columns are filler, as faultTexts
        // stops before comparing them.
        QTest::newRow("no path") << "status=500" << false << "" << 0 << "" << 0;
        QTest::newRow("relative path") << "path=rest,status=500" << false << "" << 0 << "" << 0;
        QTest::newRow("unknown setting") << "path=/x,colour=red" << false << "" << 0 << "" << 0;
        QTest::newRow("status not a number") << "path=/x,status=often" << false << "" << 0 << "" << 0;
        QTest::newRow("no times") << "path=/x,times=0" << false << "" << 0 << "" << 0;
    }
    void faultTexts() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        const std::optional<std::pair<devbackend::Fault, int>> fault = devbackend::parseFault(text);
        QCOMPARE(fault.has_value(), accepted);
        if (!fault)
            return;
        // QTEST compares with the column of that name in the current row, so these four need no
        // QFETCH. The second half of the pair is the number of uses.
        QTEST(fault->first.pathPrefix, "path");
        QTEST(fault->first.status, "status");
        QTEST(fault->first.code, "code");
        QTEST(fault->second, "times");
    }
};

// Runs the class with a QCoreApplication: the network requests need an event loop, but no display
// is required.
QTEST_GUILESS_MAIN(TestDevBackendRest)
#include "tst_devbackend_rest.moc"
