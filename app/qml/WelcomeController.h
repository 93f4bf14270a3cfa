// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace lw {

class AuthSheets;
class BackendAccess;

// The state of the first-run page: which slide shows, whether a slide change or the
// completion is running, and what a button press or a wheel step does next. The backend
// session and the sign-in sheets come from its QML engine's ServiceRegistry once the page
// is complete.
class WelcomeController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // {icon (code point), title, body} per slide, in order, in the current language.
    Q_PROPERTY(QVariantList slides READ slides NOTIFY textsChanged)
    // The introduction above the slides and the button's label.
    Q_PROPERTY(QString headline READ headline NOTIFY textsChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY textsChanged)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY buttonLabelChanged)
    Q_PROPERTY(int count READ count CONSTANT)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(bool onLastSlide READ onLastSlide NOTIFY currentIndexChanged)
    Q_PROPERTY(QString buttonLabelKey READ buttonLabelKey NOTIFY currentIndexChanged)
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)
    Q_PROPERTY(bool finishing READ finishing NOTIFY finishingChanged)
    Q_PROPERTY(bool pointerOverSlides MEMBER m_pointerOverSlides NOTIFY pointerOverSlidesChanged)

  public:
    static constexpr int kSlideMs = 700;
    static constexpr double kCardFraction = 0.88;
    // Wheel answers besides a target index.
    enum WheelAnswer { WheelIgnored = -2, WheelSwallowed = -1 };
    Q_ENUM(WheelAnswer)

    explicit WelcomeController(QObject* parent = nullptr);

    void classBegin() override {}
    // Takes the backend session and the sign-in sheets from the QML engine's ServiceRegistry.
    void componentComplete() override;

    [[nodiscard]] QVariantList slides() const;
    [[nodiscard]] int count() const;
    [[nodiscard]] int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    [[nodiscard]] bool onLastSlide() const { return m_current == count() - 1; }
    [[nodiscard]] QString buttonLabelKey() const;
    [[nodiscard]] QString headline() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] QString buttonLabel() const;
    [[nodiscard]] bool animating() const { return m_animating; }
    [[nodiscard]] bool finishing() const { return m_finishing; }

    // Starts a change to `target` and tells whether the view should animate to it:
    // false while a change runs, for an index out of range or the current slide.
    Q_INVOKABLE bool beginSlideChange(int target);
    Q_INVOKABLE void endSlideChange();

    // What a wheel step does: a slide index to move to, WheelSwallowed (claimed, no
    // move: a change is running) or WheelIgnored (the page scrolls instead).
    Q_INVOKABLE [[nodiscard]] int wheelTarget(double deltaX, double deltaY, bool pageCanScroll) const;

    // The button's action: true when it starts the completion (last slide, not already
    // finishing); the caller then runs the completion and calls endFinish() if it fails
    // or the page stays.
    Q_INVOKABLE bool beginFinish();
    Q_INVOKABLE void endFinish();
    // The sign-in step of the completion: with a backend and nobody signed in, the
    // sign-in sheet (with the guest choice, its messages above `toastBottomMargin`).
    // signInStepDone() follows unless the sheet was dismissed without a sign-in, which
    // ends the finishing and leaves the page as it is.
    Q_INVOKABLE void finishWithSignIn(double toastBottomMargin);
    QCoro::Task<> signInStep(double toastBottomMargin);

    // The card width for a body width, and the viewport fraction of the slide pages.
    Q_INVOKABLE [[nodiscard]] double cardWidth(double bodyWidth) const;
    Q_INVOKABLE [[nodiscard]] double viewportFraction(double cardWidth, double windowWidth) const;
    // The height of a slide card whose title and text take these heights.
    Q_INVOKABLE [[nodiscard]] double slideHeight(double titleHeight, double textHeight) const;
    // The text width inside a card of that width.
    Q_INVOKABLE [[nodiscard]] double slideTextWidth(double cardWidth) const;

  signals:
    void currentIndexChanged();
    void textsChanged();
    void buttonLabelChanged();
    void animatingChanged();
    void finishingChanged();
    void signInStepDone();
    void pointerOverSlidesChanged();

  private:
    // None without a backend session: nobody can sign in.
    BackendAccess* m_backend = nullptr;
    int m_current = 0;
    bool m_animating = false;
    bool m_finishing = false;
    // Without them the sign-in step ends as a sheet closed without a choice does.
    AuthSheets* m_sheets = nullptr;
    bool m_pointerOverSlides = false;
};

} // namespace lw
