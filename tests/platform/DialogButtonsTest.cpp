/*
 * Checks the OK and Cancel pair made by MakeOkCancelButtons: names, parent, order, what Enter and
 * Escape do, and the captions. The first test puts the pair into a real shown dialog and reads the
 * dialog's result after each key. The second builds the pair under a Russian table and needs no
 * shown window.
 */
#include "platform/DialogButtons.h"

#include "platform/Language.h"
#include "platform/MemIniFile.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A dialog that ends with the buttons: OK accepts, Cancel gives 2, as the
// dialogs of the program connect them.
struct Dialog {
    QDialog dialog;
    OkCancelButtons buttons;

    Dialog(EnterOnCancel enter, Qt::Orientation orientation)
    {
        buttons = MakeOkCancelButtons(&dialog, QStringLiteral("Button1"), QStringLiteral("Button2"), enter, orientation);
        auto* v = new QVBoxLayout(&dialog);
        v->addLayout(buttons.layout);
        QObject::connect(buttons.ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        QObject::connect(buttons.cancel, &QPushButton::clicked, &dialog, [this] { dialog.done(2); });
        dialog.show();
        // A constructor cannot use the ASSERT macros, which return from the function, so a failure
        // here is recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    // The dialog's result after a key with the focus on a button.
    int resultOf(Qt::Key key, QPushButton* focus)
    {
        // No button or key gives -1, so a key that does not close the dialog is told apart from
        // Rejected (0), Accepted (1) and Cancel's 2.
        dialog.setResult(-1);
        focus->setFocus();
        QTest::keyClick(focus, key);
        return dialog.result();
    }
};

TEST(DialogButtons, EnterMeansOkAndEscapeRejectsWhereverTheFocusIs)
{
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        for (const EnterOnCancel enter : {EnterOnCancel::PressesOk, EnterOnCancel::PressesCancel}) {
            // The tens digit of the trace is the orientation, 1 for horizontal and 2 for vertical;
            // the units digit is the Enter mode.
            SCOPED_TRACE(int(orientation) * 10 + int(enter));
            Dialog d(enter, orientation);
            EXPECT_TRUE(d.buttons.ok->isDefault());
            EXPECT_FALSE(d.buttons.cancel->isDefault());
            EXPECT_EQ(d.buttons.ok->objectName(), "Button1");
            EXPECT_EQ(d.buttons.cancel->objectName(), "Button2");
            EXPECT_EQ(d.buttons.ok->parentWidget(), &d.dialog);
            // OK before Cancel, along the orientation asked for.
            const QPoint ok = d.buttons.ok->geometry().topLeft();
            const QPoint cancel = d.buttons.cancel->geometry().topLeft();
            if (orientation == Qt::Horizontal)
                EXPECT_LT(ok.x(), cancel.x());
            else
                EXPECT_LT(ok.y(), cancel.y());

            EXPECT_EQ(d.resultOf(Qt::Key_Return, d.buttons.ok), QDialog::Accepted);
            // Each key that ends the dialog also hides it, so it is shown again before the next
            // one.
            d.dialog.show();
            EXPECT_EQ(d.resultOf(Qt::Key_Escape, d.buttons.ok), QDialog::Rejected);
            d.dialog.show();
            EXPECT_EQ(d.resultOf(Qt::Key_Escape, d.buttons.cancel), QDialog::Rejected);
            d.dialog.show();
            // The focus is on Cancel here, the one case where the two modes differ: Enter gives 1
            // through OK or 2 through Cancel's own handler. Escape gives 0 in both.
            EXPECT_EQ(d.resultOf(Qt::Key_Return, d.buttons.cancel),
                      enter == EnterOnCancel::PressesOk ? int(QDialog::Accepted) : 2);
            d.dialog.hide();
        }
    }
}

TEST(DialogButtons, CaptionsAreTranslatedAndKeepTheirEnglishSource)
{
    const QString before = LanguageName();
    auto table = std::make_shared<MemIniFile>();
    table->setText(QString::fromUtf8("[ru]\nOK=ОК\nCancel=Отмена\n"));
    SetLanguageTable(QStringLiteral("ru"), table);
    QDialog dialog;
    const OkCancelButtons b =
        MakeOkCancelButtons(&dialog, QStringLiteral("OK"), QStringLiteral("Cancel"), EnterOnCancel::PressesOk);
    // The language is shared by the whole process, so it is put back before the checks. The
    // captions were set when the buttons were made and stay Russian.
    SetLanguageTable(before, nullptr);
    EXPECT_EQ(b.ok->text(), QString::fromUtf8("ОК"));
    EXPECT_EQ(b.cancel->text(), QString::fromUtf8("Отмена"));
    // A later translation of the window starts from English.
    EXPECT_EQ(b.ok->property("tarvelSrcText").toString(), "OK");
    EXPECT_EQ(b.cancel->property("tarvelSrcText").toString(), "Cancel");
    // This layout was never added to the dialog, so the dialog does not delete it. The buttons are
    // not deleted with a layout.
    delete b.layout;
}

} // namespace
