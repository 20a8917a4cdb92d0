#pragma once
// A tab control whose pages are not painted anew for a layout that changes
// nothing.
//
// Qt's tab widget lays its tab bar and page stack out again, and repaints
// itself whole, whenever a layout request reaches it. Such a request rises
// from every widget below it whose geometry may have changed: a label that
// gets another text, a tool button whose action is enabled or disabled. So
// one new caption over a table repaints the whole window around it. This
// control passes a layout request on only when what its layout is made from
// has changed: its size, its tabs and the size hints of its tab bar. When
// only what its pages need has changed, the control tells its own parent so
// (its size hints follow its pages'), without a repaint.
#include <QSize>
#include <QTabWidget>

#include <optional>

class TPageControl : public QTabWidget {
public:
    explicit TPageControl(QWidget* parent = nullptr);

protected:
    bool event(QEvent* e) override;

private:
    struct LayoutKey {
        // What the places of the tab bar and the pages are made from.
        QSize size, barHint, barMinimum;
        int count = -1, current = -1;
        // What the control needs, made from what its pages need.
        QSize hint, minimum;
        bool samePlaces(const LayoutKey& o) const
        {
            return size == o.size && barHint == o.barHint && barMinimum == o.barMinimum && count == o.count &&
                   current == o.current;
        }
    };
    LayoutKey layoutKey() const;
    // What the last layout request that was passed on was made from; none
    // while the control is hidden (it lays itself out when it shows).
    std::optional<LayoutKey> m_laidOut;
};
