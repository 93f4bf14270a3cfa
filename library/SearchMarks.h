// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QTextLayout;

namespace lw {

// The search marks of one plain text item: filled rectangles behind the stretches of
// `text` that the search for `searchText` matched (searchMatches()). The marks are laid
// out as a Text item with the same text, font, width and line limit lays out its plain
// text, so the text item itself never changes while the user types: a keystroke only
// moves rectangles, where rich text would lay out and draw every visible card's text
// anew. Placed over the text item (same position and width), below it in z.
class SearchMarks : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // 0: no limit, as the Text item's maximumLineCount when it is not set.
    Q_PROPERTY(
        int maximumLineCount READ maximumLineCount WRITE setMaximumLineCount NOTIFY maximumLineCountChanged)
    // Whether the Text item draws with design metrics (its QtRendering) or hinted ones.
    Q_PROPERTY(bool designMetrics READ designMetrics WRITE setDesignMetrics NOTIFY designMetricsChanged)
    Q_PROPERTY(int count READ count NOTIFY marksChanged)
    // The marks' rectangles (see marks()).
    Q_PROPERTY(QList<QRectF> marks READ marks NOTIFY marksChanged)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY marksChanged)

  public:
    explicit SearchMarks(QQuickItem* parent = nullptr);
    ~SearchMarks() override;

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString& text);
    [[nodiscard]] QString searchText() const { return m_searchText; }
    void setSearchText(const QString& searchText);
    [[nodiscard]] QFont font() const { return m_font; }
    void setFont(const QFont& font);
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor& color);
    [[nodiscard]] int maximumLineCount() const { return m_maximumLineCount; }
    void setMaximumLineCount(int count);
    [[nodiscard]] bool designMetrics() const { return m_designMetrics; }
    void setDesignMetrics(bool design);

    // The marks in item coordinates, laid out now if anything changed.
    [[nodiscard]] QList<QRectF> marks();
    [[nodiscard]] int count();
    // Lines of the text laid out for the marks (up to the line limit).
    [[nodiscard]] int lineCount();

  Q_SIGNALS:
    void textChanged();
    void searchTextChanged();
    void fontChanged();
    void colorChanged();
    void maximumLineCountChanged();
    void designMetricsChanged();
    void marksChanged();

  protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void updatePolish() override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

  private:
    void layoutChanged();
    void searchChanged();
    void layOut();
    void placeMarks();

    QString m_text;
    QString m_searchText;
    QFont m_font;
    QColor m_color;
    int m_maximumLineCount = 0;
    bool m_designMetrics = true;
    // The text's layout is kept while the text, font and width stay: a keystroke only
    // places the marks over it.
    std::unique_ptr<QTextLayout> m_layout;
    bool m_layoutValid = false;
    bool m_marksValid = false;
    QList<QRectF> m_marks;
};

} // namespace lw
