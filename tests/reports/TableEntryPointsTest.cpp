// The entry points of the table reports on the report window: what each one
// does without its data, that the report is built from a copy taken when it
// opens (the caller's page keeps its digital values, later changes of the
// markers list reach no rebuild), the plan named in the channel table's TV
// system line, and the Detail box choosing the error report's template.
#include "ReportTestSupport.h"

#include "datalogger/ChanPageCheck.h"
#include "datalogger/LoggerTestSupport.h"
#include "reports/Reports.h"
#include "shell/Transl.h"

#include <QApplication>
#include <QCheckBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using loggertest::A;
using loggertest::D;
using reporttest::LanguageScope;
using reporttest::TextsNamed;

class TableEntryPoints : public ::testing::Test {
protected:
    void SetUp() override
    {
        language = std::make_unique<LanguageScope>(QStringLiteral("en"));
        savedError = TRepForm::ShowError;
        TRepForm::ShowError = [this](const QString& t) { messages << t; };
        form = std::make_unique<TRepForm>();
        RepForm = form.get();
        form->FHost.deviceModel = [] { return QStringLiteral("RQ311"); };
        form->FHost.tvSystemName = [] { return QStringLiteral("B/G"); };
    }
    void TearDown() override
    {
        form.reset();
        TRepForm::ShowError = savedError;
        language.reset();
    }
    // The callers' protocol: the three boxes hidden, the kind set.
    void prepare(int kind)
    {
        form->BlackWhite->setVisible(false);
        form->CheckBox1->setVisible(false);
        form->Detail->setVisible(false);
        form->FReportKind = kind;
    }
    QString shownName() const { return form->Prepared() ? form->Prepared()->name : QString(); }

    std::unique_ptr<LanguageScope> language;
    std::function<void(const QString&)> savedError;
    std::unique_ptr<TRepForm> form;
    QStringList messages;
};

TEST_F(TableEntryPoints, WithoutTheirDataNothingIsShown)
{
    loggertest::PageAndPlans pp = loggertest::makePage({A(474, 60)});
    TFreqPlanMap otherPlans;
    otherPlans[2] = pp.plans.at(1);
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"page table without a page", [&] { form->ShowNBCTable(nullptr, 3, &pp.plans); }},
        {"page table without plans", [&] { form->ShowNBCTable(&pp.page, 3, nullptr); }},
        {"page table whose plan is not in the map", [&] { form->ShowNBCTable(&pp.page, 3, &otherPlans); }},
        {"error report without a page", [&] { form->ShowNBErorReport(nullptr, 3, &pp.plans); }},
        {"error report whose plan is missing", [&] { form->ShowNBErorReport(&pp.page, 3, &otherPlans); }},
        {"plan report without a plan", [&] { form->ShowFreqPlan(nullptr, 1); }},
        {"spectrum table without a display", [&] { form->ShowFreqTable(nullptr, 0); }},
    };
    for (const Case& c : cases) {
        prepare(5);
        c.call();
        EXPECT_FALSE(form->isVisible()) << c.what;
        EXPECT_EQ(form->Prepared(), nullptr) << c.what;
        EXPECT_TRUE(messages.isEmpty()) << c.what;
    }
}

TEST_F(TableEntryPoints, PageTableOfAPageFromTheMeterOrAFile)
{
    // A file page under key 7 finds its plan under its own key; the page
    // map's page keeps its one digital value.
    loggertest::PageAndPlans pp = loggertest::makePage({A(474, 60), D(482, 55), D(490, 50)});
    pp.page.AddPoints.resize(1);
    pp.page.PlanIndex = 6;
    TFileChanPageMap files;
    files[7] = TNotebookChan09Ext{pp.page, QStringLiteral("/tmp/7.nbc")};
    TFreqPlanMap filePlans;
    filePlans[7] = pp.plans.at(1);
    TChanPageTable table;
    BuildChanTable(table, &files.at(7), &filePlans, TChanTableContext());
    const TNotebookChan09Ext held = files.at(7);
    TLoggerReportView view;
    view.PageCaption = QStringLiteral("7 'hall'");
    prepare(5);
    form->FFromFile = true;
    form->ShowNBCTable(&files.at(7), 7, &filePlans, view);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->FReportKind, 5);
    // Without the window's table the short template.
    EXPECT_EQ(shownName(), "NBCTableReport2");
    EXPECT_EQ(TextsNamed(*form->Prepared(), "Memo150").size(), 3);
    EXPECT_EQ(files.at(7), held);
    // The window's table with its rows: MER and BER.
    view.Table = &table;
    form->ShowNBCTable(&files.at(7), 7, &filePlans, view);
    EXPECT_EQ(shownName(), "NBCTableReport");
    EXPECT_EQ(TextsNamed(*form->Prepared(), "Memo8"), QStringList({"-", "no lock", "no lock"}));
    EXPECT_EQ(TextsNamed(*form->Prepared(), "Memo50").first(), "7 'hall' \nfrom 00.00.00 00:00");
    // A rebuild (the sub-heading editor, an export) prints the same page.
    form->BlackWhiteClick();
    EXPECT_EQ(TextsNamed(*form->Prepared(), "Memo150").size(), 3);
    EXPECT_EQ(files.at(7), held);
    form->close();
}

TEST_F(TableEntryPoints, ErrorReportFollowsTheDetailBoxAndKeepsTheRecordsItWasGiven)
{
    loggertest::PageAndPlans pp = loggertest::makePage({A(100, 50), A(108, 66), D(474, 95)},
                                                       loggertest::makeTemplate({{ccVMin, 60}, {ccLdigMax, 80}}));
    TChanPageTable table;
    BuildChanTable(table, &pp.page, &pp.plans, TChanTableContext());
    TCheckContext cc;
    ShowTemplate(pp.page.Template, 0, u'.', cc.TemplateValues);
    ASSERT_GT(CheckAllCriteria(table, cc), 0);
    TLoggerReportView view;
    view.Table = &table;
    view.TemplateValues = cc.TemplateValues;
    int reruns = 0;
    form->FHost.dataLoggerErrorReport = [&] {
        ++reruns;
        form->ShowNBErorReport(&pp.page, 3, &pp.plans, view);
        return true;
    };
    prepare(10);
    form->ShowNBErorReport(&pp.page, 3, &pp.plans, view);
    EXPECT_EQ(form->FReportKind, 10);
    EXPECT_EQ(shownName(), "NBErorReport");
    EXPECT_EQ(TextsNamed(*form->Prepared(), "Memo2").size(), 12);
    const QStringList numbers = TextsNamed(*form->Prepared(), "Num");
    EXPECT_FALSE(numbers.isEmpty());
    // Choosing a criterion in the Data Logger's template list clears its
    // records; the report shown keeps the ones it was given.
    CheckSelectedCriterion(table, ccVMin, cc);
    ASSERT_EQ(table.Records.BadChannelCount(), 0);
    form->BlackWhiteClick();
    EXPECT_EQ(TextsNamed(*form->Prepared(), "Num"), numbers);
    // The Detail box (when shown) runs the check's report again.
    form->Detail->setVisible(true);
    form->Detail->click();
    EXPECT_EQ(reruns, 1);
    EXPECT_EQ(shownName(), "NBErorReportND");
    form->Detail->click();
    EXPECT_EQ(shownName(), "NBErorReport");
    form->close();
}

TEST_F(TableEntryPoints, MarkerListIsCopiedWhenTheReportOpens)
{
    QTreeWidget list;
    list.setColumnCount(3);
    for (int i = 0; i < 3; ++i)
        list.addTopLevelItem(new QTreeWidgetItem(QStringList{QString::number(i + 1),
                                                             QStringLiteral("%1.000").arg(100 * (i + 1)),
                                                             QStringLiteral("%1.5").arg(40 + i)}));
    prepare(4);
    form->ShowLabels(&list);
    EXPECT_EQ(form->FReportKind, 4);
    EXPECT_EQ(TextsNamed(*form->Prepared(), "Memo4"), QStringList({"100.000", "200.000", "300.000"}));
    // The user deletes a marker while the report shows; a rebuild prints
    // the list as it was taken.
    delete list.takeTopLevelItem(0);
    form->BlackWhiteClick();
    EXPECT_EQ(TextsNamed(*form->Prepared(), "Memo6"), QStringList({"40.5", "41.5", "42.5"}));
    // No list: the headings alone.
    form->ShowLabels(nullptr);
    EXPECT_EQ(TextsNamed(*form->Prepared(), "Memo1"), QStringList{"Frequency, MHz"});
    EXPECT_TRUE(TextsNamed(*form->Prepared(), "Memo3").isEmpty());
    form->close();
}

TEST_F(TableEntryPoints, ChannelTableNamesThePlanOfTheMeter)
{
    form->FHost.planName = [](int plan) { return plan == 2 ? QStringLiteral(" Head end ") : QString(); };
    for (const int plan : {2, 5, -1}) {
        prepare(1);
        form->ShowChanTable(plan);
        EXPECT_EQ(form->FReportKind, 1);
        EXPECT_EQ(form->FPlan, plan);
        EXPECT_EQ(shownName(), "MChanTableReport");
        const QString tvs = TextsNamed(*form->Prepared(), "TVS").first();
        EXPECT_EQ(tvs, plan == 2 ? QStringLiteral("TV System: 'B/G'\nChannel plan: 'Head end'")
                                 : QStringLiteral("TV System: 'B/G'"))
            << plan;
    }
    form->close();
}

TEST_F(TableEntryPoints, PlanReportOfAPlanAndItsNumber)
{
    TNotebookFreqPlan010 plan;
    plan.setNameText(QStringLiteral(" It's mine "));
    plan.Points.resize(2);
    plan.PointCount = 2;
    prepare(6);
    form->ShowFreqPlan(&plan, 12);
    EXPECT_EQ(form->FReportKind, 6);
    EXPECT_EQ(shownName(), "FreqPlanReport_88");
    EXPECT_EQ(TextsNamed(*form->Prepared(), "Memo50"), QStringList{"Frequency plan 12: 'It's mine'"});
    EXPECT_EQ(TextsNamed(*form->Prepared(), "Memo100"), QStringList({"1", "2"}));
    form->close();
}

} // namespace
