#pragma once
// The status bar of a window, painted at a bounded rate.
//
// A window hands its status texts, colours and progress to its status line
// as they come, also from inside the device thread's synchronous calls. The
// line keeps the latest value of each panel and puts them into the panels
// from the event loop: at its next turn after a quiet spell, then at most
// once per interval, and at the next turn when a job ends. So a status never
// costs a paint inside the call that reports it, and a burst of statuses
// costs one paint. Loops that keep the event loop waiting (the sections of
// a file) paint through PaintIfDue() at the same rate. An area of another
// widget that changed with a step of the job (a block of the spectrum) can
// be handed over as well: it is painted with the status that follows it.
//
// A panel of the bar is a label in a box of its own (TStatusPanel): a new
// text costs the paint of the label alone, and the bar is laid out again
// only when the text needs another width.
#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QRegion>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPainter;

class TStatusLine : public QObject {
public:
    // clockMs: a monotonic clock in milliseconds (default: the system's).
    explicit TStatusLine(QObject* parent = nullptr, int intervalMs = 100, std::function<qint64()> clockMs = {});
    TStatusLine(const TStatusLine&) = delete;
    TStatusLine& operator=(const TStatusLine&) = delete;

    // The shortest time between two paints, in milliseconds.
    void SetInterval(int ms) { m_interval = ms; }
    int Interval() const { return m_interval; }

    // A panel's next text, text colour or hint; a gauge's next value. Only a
    // change asks for a paint.
    void SetText(QLabel* panel, const QString& text);
    void SetTextColor(QLabel* panel, const QColor& colour);
    void SetToolTip(QWidget* panel, const QString& tip);
    void SetValue(QProgressBar* gauge, int value);
    // An area of another widget that changed with a step of the job (a
    // block of the spectrum): it is painted with the status the job reports
    // next, so that a block and the status that follows it cost one paint of
    // the window. It waits for that status at most the settle time
    // (kSettleMs), a status's interval never holds it back, and painted
    // alone it does not count as a paint of the status.
    void AskUpdate(QWidget* widget, const QRect& area);
    static constexpr int kSettleMs = 15;
    // How long an area alone waits for a status, in milliseconds.
    void SetSettleTime(int ms) { m_settle = ms; }
    // What a panel or gauge shows, or is about to show.
    QString Text(const QLabel* panel) const;
    QColor TextColor(const QLabel* panel) const;
    int Value(const QProgressBar* gauge) const;

    // A job has ended: what is pending is painted at the next turn of the
    // event loop, whatever the interval.
    void JobEnded();
    // Puts what is pending into the panels now; they are painted with the
    // next paint of the window. Never inside a synchronous call of the
    // device thread (that is what the line is for).
    void Flush();
    // For a loop that keeps the event loop waiting: when a paint is due,
    // puts what is pending into the panels and paints them at once. True
    // when it painted.
    bool PaintIfDue();
    // Something waits for its paint.
    bool Pending() const { return !m_pending.empty(); }
    // Milliseconds until the pending change is put in (-1: nothing pending).
    int MsToNextPaint() const;

private:
    struct Change {
        QPointer<QWidget> widget;
        std::optional<QString> text;
        std::optional<QColor> colour;
        std::optional<QString> tip;
        std::optional<int> value;
        QRegion area;
        bool statusChange() const { return text || colour || tip || value; }
    };
    Change& changeOf(QWidget* widget);
    const Change* findChange(const QWidget* widget) const;
    void askPaint();
    bool statusPending() const;
    bool areasPending() const;
    int msToStatusPaint() const;
    void apply(const Change& change);
    void flushAreas();
    void onTimer();
    qint64 now() const { return m_clock(); }

    int m_interval;
    int m_settle = kSettleMs;
    std::function<qint64()> m_clock;
    QElapsedTimer m_elapsed;
    QTimer m_timer;
    std::vector<Change> m_pending;
    std::optional<qint64> m_lastFlush;
    // The timer was set for areas, before a status is due: that status is
    // not put in before its interval.
    bool m_timerForAreas = false;
};

// A panel of a status bar: a label in a box. The label fills the box; the
// box is at least its design width and never narrower than the label's text
// (nor lower),
// so that a long text is not cut and the panel shrinks back when its text
// does. The box is what goes into the bar; Label() is the panel's label.
class TStatusPanel : public QWidget {
public:
    // Paints what lies behind the panel: the given area of the window, with
    // the painter in the window's coordinates.
    using Backdrop = std::function<void(QPainter& painter, const QRect& area)>;

    TStatusPanel(QWidget* parent, int baseWidth);
    QLabel* Label() const { return m_label; }
    // With a backdrop the panel paints what lies behind it itself, so that a
    // new text repaints the label alone and none of the widgets under it
    // (the window's background, the bar, the box). For a window (the panel
    // or one of the widgets that hold it) that knows its background; the
    // widgets between must paint nothing there, which holds for the style
    // the panel knows (Fusion): in any other the panel is painted as any
    // label over what lies behind it.
    void SetBackdrop(QWidget* window, Backdrop backdrop);
    // The widest the panel grows for a long text (0, the default: as wide as
    // the text needs). A text wider than that is shown with its middle left
    // out where the panel paints itself (see SetBackdrop), else cut at the
    // panel's end; the label keeps the whole text.
    void SetMaxWidth(int width);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The box of a panel's label (null when the label is in none).
    static TStatusPanel* Of(const QLabel* label);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QSize neededSize() const;
    void fit();
    QLabel* m_label;
    int m_base;
    int m_max = 0;
    QSize m_hint;
    // The sizes of the texts laid out so far (the texts of a job come again
    // and again), kept until the label's font, style or frame changes.
    mutable QHash<QString, QSize> m_sizes;
};

// The gauge of a status bar: a sunken panel filled in the highlight colour
// as far as its value, with its percentage when the text is shown. Painted
// by itself, so that a step of progress costs a few filled rectangles and no
// styled control.
class TStatusGauge : public QProgressBar {
public:
    explicit TStatusGauge(QWidget* parent = nullptr);
    // A gauge that shows no text has none: a step of progress does not
    // format a percentage nobody sees.
    QString text() const override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
};
