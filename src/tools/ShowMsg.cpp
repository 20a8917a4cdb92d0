/*
 * Builds a fixed-size window with one wrapped message and a button that closes it, runs the
 * caller's translation over the finished controls, centres itself at every show and leaves its
 * background to the caller's painter when there is one.
 */
#include "tools/ShowMsg.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

QPointer<TShowMsgFrm> ShowMsgFrm;

TShowMsgFrm::TShowMsgFrm(QWidget* owner, const std::function<void(QWidget*)>& translate,
                         std::function<void(QWidget*, QPainter&)> paint)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_paint(std::move(paint))
{
    setObjectName(QStringLiteral("ShowMsgFrm"));
    setModal(false);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 16, 16, 12);
    Label1 = new QLabel(QStringLiteral("The mode of software updating  is included. Switch on device. If he is already "
                                       "included, switch off him for 10-20 seconds, then again switch on."),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setMinimumWidth(320);
    v->addWidget(Label1);
    auto* h = new QHBoxLayout;
    h->addStretch();
    Button1 = new QPushButton(QStringLiteral("ОК"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    h->addWidget(Button1);
    h->addStretch();
    v->addLayout(h);
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
    if (translate)
        translate(this);
    // Measured after the translation, so that a longer text in another language still fits; 360 by
    // 120 is the smallest size.
    setFixedSize(sizeHint().expandedTo(QSize(360, 120)));
}

void TShowMsgFrm::showEvent(QShowEvent* event)
{
    // The size is fixed since the constructor, so half of it can be taken off the screen's centre
    // to get the top-left corner.
    QDialog::showEvent(event);
    // Centred on the screen.
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TShowMsgFrm::paintEvent(QPaintEvent* event)
{
    if (!m_paint) {
        QDialog::paintEvent(event);
        return;
    }
    QPainter p(this);
    m_paint(this, p);
}
