// SPDX-License-Identifier: MIT
// Account identity texts and the masked session diagnostics helpers.
#include "sync/backend/AccountIdentity.h"
#include "sync/backend/BackendSettings.h"
#include "sync/backend/SessionDiagnostics.h"

#include <QJsonDocument>
#include <QTest>

using namespace lw;

namespace {

// JSON written with single quotes, to keep the test tables readable.
QByteArray j(const char* text) {
    // Each single quote turns into a double one, so a table text cannot hold an apostrophe: it
    // would end the JSON string early.
    return QByteArray(text).replace('\'', '"');
}
// Malformed JSON does not fail here: object() then gives an empty object, so a typo in a row looks
// like a user without any fields.
BackendUser user(const QByteArray& json) {
    return BackendUser{QJsonDocument::fromJson(json).object()};
}

} // namespace

// Slots with a `_data` partner run once per row of its table. The column names and types there
// must match the QFETCH lines of the slot.
class TestAccountIdentity : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void displayName_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("name");
        // A full_name of blanks counts as absent, and the name that is used instead loses its
        // outer blanks.
        QTest::newRow("blank full_name, then name")
            << (j("{'user_metadata':{'full_name':'  ','name':'  Ada  '}}")) << "Ada";
        // The two halves may come from different key families (given_name with last_name) and are
        // joined by one space.
        QTest::newRow("given and last")
            << (j("{'user_metadata':{'given_name':'G','last_name':'F'}}")) << "G F";
        QTest::newRow("family only") << (j("{'user_metadata':{'family_name':'F'}}")) << "F";
        // The number 7 is passed over rather than turned into the text "7", so first_name is
        // reached.
        QTest::newRow("non-text ignored") << (j("{'user_metadata':{'name':7,'first_name':'Ann'}}")) << "Ann";
        // The first identity holds only an e-mail, which does not serve as a name, so the search
        // goes on to the second.
        QTest::newRow("second identity")
            << (j("{'user_metadata':{},'identities':[{'provider':'email','identity_data':{'email':'x'}},{'"
                  "provider':'google','identity_data':{'name':'Bo'}}]}"))
            << "Bo";
        QTest::newRow("none") << (j("{'user_metadata':{}}")) << QString();
    }
    void displayName() {
        QFETCH(QByteArray, json);
        QFETCH(QString, name);
        // value_or makes a missing name and an empty one compare equal, so the "none" row accepts
        // either.
        QCOMPARE(displayNameFromMetadata(user(json)).value_or(QString()), name);
    }

    void provider_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("provider");
        QTest::newRow("capitals and blanks") << (j("{'app_metadata':{'provider':'  GooGle '}}")) << "google";
        // The empty text and the number 3 are both skipped; the first usable entry wins.
        QTest::newRow("providers list") << (j("{'app_metadata':{'providers':['', 3, 'apple']}}")) << "apple";
        QTest::newRow("identities")
            << (j("{'app_metadata':{},'identities':[{'provider':' '},{'provider':'Email'}]}")) << "email";
        QTest::newRow("nothing") << (j("{'app_metadata':{}}")) << QString();
    }
    void provider() {
        QFETCH(QByteArray, json);
        QFETCH(QString, provider);
        QCOMPARE(authProviderOf(user(json)).value_or(QString()), provider);
    }

    void labels_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("label");
        // The relay address is recognised despite its capitals and trailing blanks, and the
        // person's name is shown in its place.
        QTest::newRow("relay with name")
            << (j("{'email':'X@PrivateRelay.AppleID.com  "
                  "','app_metadata':{'provider':'apple'},'user_metadata':{'name':'Cy'}}"))
            << "Cy";
        // With no name to show, the label is the text that labels() passes as the second argument.
        QTest::newRow("relay without name")
            << (j("{'email':'x@privaterelay.appleid.com','app_metadata':{'provider':'apple'}}"))
            << "Apple account";
        // The relay domain alone does not hide the address: the user must also have apple as
        // provider or among the identities, as the next row shows.
        QTest::newRow("relay address of a google user")
            << (j("{'email':'x@privaterelay.appleid.com','app_metadata':{'provider':'google'}}"))
            << "x@privaterelay.appleid.com";
        QTest::newRow("relay with an apple identity")
            << (j("{'email':'x@privaterelay.appleid.com','app_metadata':{'provider':'google'},'identities':[{"
                  "'provider':'apple'}]}"))
            << "Apple account";
        QTest::newRow("trimmed e-mail")
            << (j("{'email':'  a@b.example ','app_metadata':{}}")) << "a@b.example";
        QTest::newRow("no e-mail, name") << (j("{'app_metadata':{},'user_metadata':{'name':'Di'}}")) << "Di";
    }
    void labels() {
        QFETCH(QByteArray, json);
        QFETCH(QString, label);
        QCOMPARE(accountLabel(user(json), QStringLiteral("Apple account")).value_or(QString()), label);
    }

    void providerLabelAndAvatar() {
        QCOMPARE(accountProviderLabel(false, std::nullopt), QStringLiteral("Local user"));
        QCOMPARE(accountProviderLabel(true, user(j("{'app_metadata':{'provider':'apple'}}"))),
                 QStringLiteral("Apple account"));
        QCOMPARE(accountProviderLabel(true, user(j("{'app_metadata':{'provider':'google'}}"))),
                 QStringLiteral("Google account"));
        // Without a provider the label is the generic e-mail one, unless the metadata has a name,
        // as in the check after it.
        QCOMPARE(accountProviderLabel(true, user(j("{'app_metadata':{}}"))), QStringLiteral("Email sign-in"));
        QCOMPARE(
            accountProviderLabel(true, user(j("{'app_metadata':{},'user_metadata':{'full_name':'Eve'}}"))),
            QStringLiteral("Eve"));
        // The google identity's picture is expected even though user_metadata has a complete https
        // picture of its own; avatar_url is only a relative name.
        const auto u = user(j(
            "{'user_metadata':{'avatar_url':'me.png','picture':'https://x.example/p.png'},"
            "'identities':[{'provider':'google','identity_data':{'picture':'https://img.example/a.png'}}]}"));
        QCOMPARE(accountAvatarUrl(true, u).value_or(QString()), QStringLiteral("https://img.example/a.png"));
        QVERIFY(!accountAvatarUrl(false, u));
        // The scheme is compared without regard to case, and an address needs a host as well as
        // http or https.
        QVERIFY(isWebImageUrl("HTTP://img.example/a.png"));
        QVERIFY(!isWebImageUrl("ftp://img.example/a.png"));
        QVERIFY(!isWebImageUrl("/relative/a.png"));
        QVERIFY(!isWebImageUrl("https://"));
    }

    void masking() {
        // Seven characters are the shortest text here to show three leading and two trailing ones;
        // at six only the first stays, so that less of a short text is revealed.
        QCOMPARE(maskText(QStringLiteral("abcdefg")), QStringLiteral("abc***fg"));
        QCOMPARE(maskText(QStringLiteral("abcdef")), QStringLiteral("a***"));
        QCOMPARE(maskText(QString()), QStringLiteral("<empty>"));
        QCOMPARE(maskText(std::nullopt), QStringLiteral("<empty>"));
        // Only the first label of the host is masked, by the same three-and-two pattern; the
        // domain after it stays readable.
        QCOMPARE(maskHost(QStringLiteral("abcdefghijklmnop.supabase.co")),
                 QStringLiteral("abc***op.supabase.co"));
        QCOMPARE(maskHost(std::nullopt), QStringLiteral("<not-configured>"));
        QCOMPARE(configuredHost(QStringLiteral("not a url")), std::optional<QString>());
    }

    void claims() {
        // Token parts use the URL alphabet of Base64 without padding, so the payload is encoded
        // that way here.
        const QString payload = QString::fromLatin1(
            (j("{'sub':'u','exp':0}"))
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        const auto decoded = decodeJwtClaims("h." + payload + ".s");
        QVERIFY(decoded);
        QCOMPARE(decoded->value("sub").toString(), QStringLiteral("u"));
        // An exp of 0 is a real time, the start of the Unix epoch, and must not be taken for a
        // missing value.
        QCOMPARE(expiryIso(decoded->value("exp")), QStringLiteral("1970-01-01T00:00:00.000Z"));
        QVERIFY(!decodeJwtClaims("single"));
        // The payload is valid JSON but an array, and claims have to be an object.
        QVERIFY(!decodeJwtClaims("h." + QString::fromLatin1(QByteArray("[1]").toBase64()) + ".s"));
        QCOMPARE(expiryIso(QVariant()), QStringLiteral("<unknown>"));
        // Text is not converted even when it holds digits, whereas a number too large for a date
        // gets a marker of its own below.
        QCOMPARE(expiryIso(QVariant(QStringLiteral("12"))), QStringLiteral("<unknown>"));
        QCOMPARE(expiryIso(QVariant(1e300)), QStringLiteral("<invalid-exp>"));
        QCOMPARE(issuerHost(QStringLiteral("https://ref.supabase.co/auth/v1")).value_or(QString()),
                 QStringLiteral("ref.supabase.co"));
        QVERIFY(!issuerHost(QString()));
        QVERIFY(!issuerHost(QStringLiteral("no-host")));
    }

    void endpoints_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://ref.supabase.co" << true;
        QTest::newRow("http remote") << "http://ref.supabase.co" << false;
        QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:54321" << true;
        QTest::newRow("http 127.1.2.3") << "http://127.1.2.3" << true;
        QTest::newRow("http ::1") << "http://[::1]:8000" << true;
        QTest::newRow("http localhost") << "http://localhost:8000" << true;
        QTest::newRow("http private lan") << "http://192.168.1.5" << false;
        // This is a host name that merely begins like a loopback address; a prefix comparison
        // would wrongly accept it.
        QTest::newRow("http lookalike") << "http://127.0.0.1.evil.example" << false;
        // A loopback host does not make up for a scheme other than http or https.
        QTest::newRow("ftp") << "ftp://127.0.0.1" << false;
        QTest::newRow("no host") << "https://" << false;
    }
    void endpoints() {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        QCOMPARE(isAcceptedEndpoint(QUrl(url)), accepted);
    }
};

// The guiless main creates a QCoreApplication only, so the test needs no display.
QTEST_GUILESS_MAIN(TestAccountIdentity)
#include "tst_accountidentity.moc"
