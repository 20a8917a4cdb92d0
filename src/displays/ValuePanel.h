/*
 * Builds a grey, centred, sunken label of a given size that starts hidden, so the caller has to
 * place and show it; the parent owns it.
 */
#pragma once
// The small sunken read-out panels beside the displays' pointers.
#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QString>

inline QLabel* MakeValuePanel(QWidget* parent, const char* name, int width, int height,
                              const QString& text = QString())
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    // Without this a child label would leave its background unpainted and the grey set below would
    // not show.
    l->setAutoFillBackground(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    pal.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(pal);
    l->resize(width, height);
    l->hide();
    return l;
}
