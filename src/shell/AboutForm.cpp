/*
 * Shows a picture painted in code and opens web pages when certain parts of it are clicked. The
 * parts are text-free labels laid over the picture, so their rectangles have to be kept in step by
 * hand with the coordinates used in aboutPicture. A click runs from eventFilter to the handler of
 * its label, then through open and CheckedAddress to the replaceable OpenAddress. The constructor
 * creates all the children first, then translates them, and paints the picture last.
 */
#include "shell/AboutForm.h"

#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "platform/ShellUtil.h"
#include "shell/Painting.h"
#include "shell/Transl.h"

#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QUrl>

#include <cmath>

const char* const TAboutBox::HomePageAddress = "https://www.zoktev.example/";
const char* const TAboutBox::ArchiveAddress = "https://www.zoktev.example/download/tarvel.zip";
const char* const TAboutBox::ModelPageAddress = "https://www.zoktev.example/products/digital-analyser/";

// Does no checking itself: open passes it only addresses that CheckedAddress has accepted.
std::function<bool(const QString&)> TAboutBox::OpenAddress = [](const QString& address) {
    return ShellUtil::openDocument(address);
};

namespace {

// The program's font, or the system's sans-serif family where it is missing.
QFont uiFont(int pixelSize, bool bold)
{
    // Qt silently substitutes another font for an unknown family, so the name is looked up first
    // to make the fallback a definite one.
    QFont f = QFontDatabase::families().contains(UIFontName) ? QFont(UIFontName)
                                                             : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Pixels rather than points keep the text in proportion to the fixed pixel rectangles it is
    // drawn in, whatever the screen's resolution.
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

constexpr int PictureWidth = 625;
constexpr int PictureHeight = 283;

// Everything is placed relative to r, so the same drawing serves both sizes. The painter's pen,
// brush and font are left changed; the caller has to set its own afterwards.
void drawMeter(QPainter& p, const QRect& r, const QString& model, const QColor& body)
{
    p.setPen(QPen(QColor(30, 40, 60), 2));
    p.setBrush(body);
    p.drawRoundedRect(r.adjusted(8, 8, -8, -8), 12, 12);
    // Screen with a small spectrum.
    const QRect screen(r.left() + 20, r.top() + 20, r.width() - 40, r.height() / 2 - 10);
    p.setBrush(QColor(20, 45, 30));
    p.drawRect(screen);
    p.setPen(QPen(QColor(120, 255, 120), 1.5));
    QPainterPath trace;
    for (int x = 0; x <= screen.width(); x += 3) {
        const double t = double(x) / screen.width();
        // The product of two absolute sines stays between 0 and 1: the fast one makes the peaks,
        // the slow one varies their height. Scaled by the height less 10, the trace keeps at least
        // 4 pixels from the bottom of the screen and 5 from its top.
        const double peaks = std::abs(std::sin(t * 19.0)) * std::abs(std::sin(t * 3.0 + 0.5));
        const double y = screen.bottom() - 4 - peaks * (screen.height() - 10);
        if (x == 0)
            trace.moveTo(screen.left() + x, y);
        else
            trace.lineTo(screen.left() + x, y);
    }
    // drawPath fills as well as strokes, but the brush still has the screen's own colour, so just
    // the line is seen.
    p.drawPath(trace);
    // Keys.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 230, 225));
    // The keys hang from the bottom of the screen in two rows 22 pixels apart. Their columns
    // divide the width less 52 by three: for a width of 181 the offsets are 0, 43 and 86.
    const int keyTop = screen.bottom() + 12;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawEllipse(QRect(r.left() + 26 + col * (r.width() - 52) / 3, keyTop + row * 22, 14, 14));
    p.setFont(uiFont(14, true));
    p.setPen(Qt::white);
    p.drawText(QRect(r.left(), r.bottom() - 30, r.width(), 20), Qt::AlignCenter, model);
}

// The caption texts are translated while they are drawn, so the finished pixmap stays in the
// language of that moment.
QPixmap aboutPicture()
{
    QPixmap pm(PictureWidth, PictureHeight);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, PictureHeight);
    bg.setColorAt(0, QColor(24, 58, 110));
    bg.setColorAt(1, QColor(8, 20, 44));
    // A new pixmap has undefined contents, so the gradient must cover all of it before anything
    // else is drawn.
    p.fillRect(pm.rect(), bg);
    // A faint grid like the spectrum display's.
    p.setPen(QPen(QColor(255, 255, 255, 22), 1));
    for (int x = 0; x < PictureWidth; x += 25)
        p.drawLine(x, 0, x, PictureHeight);
    for (int y = 0; y < PictureHeight; y += 25)
        p.drawLine(0, y, PictureWidth, y);

    QFont maker = uiFont(22, true);
    maker.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(maker);
    p.setPen(QColor(255, 200, 60));
    // The same rectangle is the click area of Label1; move both together.
    p.drawText(QRect(16, 36, 159, 33), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ZOKTEV"));

    p.setFont(uiFont(48, true));
    p.setPen(Qt::white);
    p.drawText(QRect(170, 20, 270, 70), Qt::AlignCenter, QStringLiteral("Tarvel"));
    const QFont sub = uiFont(13, false);
    p.setFont(sub);
    p.setPen(QColor(210, 225, 245));
    p.drawText(QRect(165, 90, 280, 70), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               TranslateText("Software for the RQ series of TV and cable-TV signal level meters"));

    drawMeter(p, QRect(444, 6, 181, 159), QStringLiteral("RQ-31"), QColor(70, 90, 120));
    drawMeter(p, QRect(16, 88, 138, 177), QStringLiteral("RQ-32"), QColor(60, 110, 100));

    // The program's page.
    p.setPen(QPen(QColor(255, 200, 60), 1.5));
    p.setBrush(QColor(255, 255, 255, 28));
    // The click area of Label5 encloses this panel with a few pixels to spare on each side.
    p.drawRoundedRect(QRect(168, 176, 284, 60), 8, 8);
    p.setFont(sub);
    p.setPen(Qt::white);
    p.drawText(QRect(168, 176, 284, 60), Qt::AlignCenter | Qt::TextWordWrap,
               TranslateText("Download the latest version of the program"));
    return pm;
}

// Makes an invisible area that shows only a hand cursor and a hint. The parent owns the label. It
// does not react to clicks until the constructor installs the event filter on it.
QLabel* clickArea(QWidget* parent, const char* name, const QRect& r, const QString& hint)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(r);
    l->setCursor(Qt::PointingHandCursor);
    l->setToolTip(hint);
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

} // namespace

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About program"));
    // These flags replace the default set, so the title bar has a system menu and a close button
    // but nothing to minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setFixedSize(627, 286);
    QFont f = font();
    f.setFamily(UIFontName);
    setFont(f);

    // Created before the other labels, because later children are stacked above earlier ones;
    // otherwise the picture would cover the version text and take the clicks.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(1, 1, PictureWidth, PictureHeight);
    Image1->setProperty("tarvelNoTranslate", true);

    Label2 = new QLabel(QStringLiteral("Version"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(160, 252, 300, 33);
    Label2->setProperty("tarvelNoTranslate", true);
    const QFont vf = uiFont(27, true);
    Label2->setFont(vf);
    Label2->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    Link = new QLabel(QStringLiteral("Link"), this);
    Link->setObjectName(QStringLiteral("Link"));
    Link->setGeometry(596, 267, 29, 19);
    Link->setStyleSheet(QStringLiteral("color: blue;"));
    Link->setCursor(Qt::PointingHandCursor);
    Link->setToolTip(QStringLiteral("Download last version"));
    Link->hide();

    Label1 = clickArea(this, "Label1", QRect(16, 36, 159, 33), QString::fromLatin1(HomePageAddress));
    Label1->setProperty("tarvelNoTranslate", true);
    Label3 = clickArea(this, "Label3", QRect(444, 6, 188, 159), QStringLiteral("RQ-31"));
    Label4 = clickArea(this, "Label4", QRect(16, 88, 138, 177), QStringLiteral("RQ-32"));
    Label5 = clickArea(this, "Label5", QRect(163, 172, 294, 83), QStringLiteral("Go to page of programm"));

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->move(281, 296);
    OKButton->setDefault(true);
    OKButton->hide();
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    // One filter serves all five labels. Image1 and Label2 are left out, so clicks on them open
    // nothing.
    for (QLabel* l : {Link, Label1, Label3, Label4, Label5})
        l->installEventFilter(this);

    // Has to follow the creation of the children, so that they are there to be translated.
    TranslateForm(this);
    // Shows the translated address, the same text CheckedAddress starts from when the label is
    // clicked.
    Label1->setToolTip(TranslateText(HomePageAddress));
    Image1->setPixmap(aboutPicture());
    // Set again after TranslateForm, so the large bold font is the one that stays whatever that
    // call did to the label.
    Label2->setFont(vf);
}

// The font family and the version are read at each showing, and the version replaces the
// placeholder text given in the constructor.
void TAboutBox::showEvent(QShowEvent* event)
{
    QFont f = font();
    f.setFamily(UIFontName);
    setFont(f);
    Label2->setText(ProgramVersion);
    QDialog::showEvent(event);
}

// Children paint after their parent, so the picture covers this background except for a margin of
// one pixel at the left, top and right and two at the bottom.
void TAboutBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    PaintFormBackground(this, painter);
    QDialog::paintEvent(event);
}

// Picks the handler by comparing the watched object with the labels. Other events, other buttons
// and other objects go to the base class.
bool TAboutBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == Link)
            LinkClick();
        else if (watched == Label1)
            Label1Click();
        else if (watched == Label3)
            Label3Click();
        else if (watched == Label4)
            Label4Click();
        else if (watched == Label5)
            Label5Click();
        else
            return QDialog::eventFilter(watched, event);
        // Ends the handling here, so neither the label nor the dialog behind it receives the
        // release as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QString TAboutBox::CheckedAddress(const char* address)
{
    const QString translated = TranslateText(address);
    const QUrl url(translated, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The host is tested as well as the scheme, because a URL can be valid without one. A bare
    // host name has no scheme and is refused too.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();
    return translated;
}

void TAboutBox::open(const char* address)
{
    // A language file may give each language its own address; anything but a
    // web address is refused. The desktop's answer is not reported.
    const QString checked = CheckedAddress(address);
    // Calling an empty std::function throws, so a cleared OpenAddress makes the click do nothing
    // instead.
    if (!checked.isEmpty() && OpenAddress)
        OpenAddress(checked);
}

void TAboutBox::LinkClick() { open(ModelPageAddress); }
void TAboutBox::Label1Click() { open(HomePageAddress); }
// Both meters and the panel below the title share one address, so changing ArchiveAddress, or its
// translation, redirects all three areas.
void TAboutBox::Label3Click() { open(ArchiveAddress); }
void TAboutBox::Label4Click() { open(ArchiveAddress); }
void TAboutBox::Label5Click() { open(ArchiveAddress); }
