#include "shell/MainFrm.h"

#include "platform/ProgramState.h"
#include "shell/Painting.h"
#include "shell/Transl.h"

#include <QPainter>

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(ApplicationTitleSource);
    resize(900, 550);
    UIFontName = QStringLiteral("Tahoma");
    RoundCorners = true;
    TranslateForm(this);
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PaintFormBackground(this, p);
}
