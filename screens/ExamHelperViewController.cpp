#include "screens/ExamHelperViewController.h"

#include "platform/TextStyle.h"
#include "shell/Theme.h"

#include "platform/Geometry.h"
#include "platform/ImageCache.h"
#include "platform/ScrollView.h"

#include <QCoreApplication>

ExamHelperViewController* ExamHelperViewController::usageHelp()
{
    auto* help = new ExamHelperViewController;
    help->setSelectType(HelpPage::Usage);
    help->setTitle(QStringLiteral("使用帮助"));
    return help;
}

QTextEdit* ExamHelperViewController::readOnlyText(const QString& text)
{
    auto* area = new QTextEdit(scrollView()->contentView());
    area->setPlainText(text);
    area->setReadOnly(true);
    area->setAccessibleName(title()); // the page's title names its text
    // Below the bars and clear of the window's edge (room for the focus
    // ring): the text scrolls in it, its last lines included.
    constexpr int kBottomMargin = 10;
    area->setGeometry(0, 0, view()->width(),
                      view()->height() - Geometry::kTopBarsHeight - kBottomMargin);
    TextStyles::apply(area, TextStyle::Row);
    area->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; border: none; }"));
    // The page shows through, so the text takes the page's text colour.
    const auto paint = [area] {
        QPalette colours = area->palette();
        colours.setColor(QPalette::Text, Theme::current().primaryText);
        area->setPalette(colours);
    };
    paint();
    Theme::follow(area, paint);
    return area;
}

void ExamHelperViewController::viewDidLoad()
{
    QWidget* content = scrollView()->contentView();
    scrollView()->setContentSize(view()->size());
    m_iconImageView = new QLabel(content);
    m_iconImageView->setObjectName(QStringLiteral("iconImageView"));
    m_iconImageView->setGeometry(120, 150, 80, 80);
    m_iconImageView->setScaledContents(true);
    m_iconImageView->setPixmap(ImageCache::named(QStringLiteral("icon.png")));
    m_versionLbl = new QLabel(
        QStringLiteral("当前版本号：v%1").arg(QCoreApplication::applicationVersion()), content);
    m_versionLbl->setObjectName(QStringLiteral("versionLbl"));
    m_versionLbl->setGeometry(0, 235, 320, 30);
    m_versionLbl->setAlignment(Qt::AlignCenter);
    m_versionLbl->setStyleSheet(QStringLiteral("background: transparent;"));
    m_useHelperTextView = readOnlyText(QStringLiteral(
        "1、选择科目\n 用户登录成功以后，需选择科目，下载相应题库以后方可正常使用做题功能。\n\n"
        "2、备考\n 首页的“备考”页可设置本科目的考试日期，页面和首页标题显示距考试还有几天。\n\n"
        "3、全真模考\n "
        "在“备考”页进入全真模考：开考前显示试卷的题数、时长、满分和及格线，时长和及格线"
        "可以调整。未保存考试设置时，试卷由题库各章节的客观题按题型比例组成（最多100题）。考试中"
        "页首倒计时，答题时不显示对错和解析，答案可以随时修改，答题卡显示已答和未答。离开或关闭"
        "软件计时不会暂停，再次进入时继续作答；时间到自动交卷。交卷后显示得分、是否及格、用时以及"
        "按题型和章节的成绩，可查看错题和全部试题。每次交卷都保存在“最近的试卷”中，并画出成绩走势"
        "。\n\n"
        "4、错题复习\n "
        "每次确认或交卷的答案都记入本机的答题记录。答错的题进入错题复习，按记忆规律（FSRS）安排"
        "复习日期：“备考”页显示“今日待复习 N 题”，点按即开始复习，先复习最早到期的题，每次最多"
        "200题，可在“软件设置”的“每次复习题数”中改为50至1000题。复习中连续答对三次即为已掌握，"
        "不再安排；再答错时重新加入。首页“错题”的章节上方可按最近一次答错的地方筛选（全部、练习、"
        "模考、复习），已掌握的题默认不显示，打开“显示已掌握”即列出。\n\n"
        "5、学习报告\n "
        "在“备考”页点“学习报告”：近30天每天的答题数和正确率，连续学习的天数（今天还没做题时算到"
        "昨天），各章节已练的题数占全章的比例和正确率。设置了考试日期时，还给出每日目标：今天以前"
        "没练过的题加上要复习的题，平均分到考试前的每一天，并显示今天已完成多少。题库升级后不再有"
        "的题只计入当天的答题数，不计入章节。\n\n"
        "6、只记录作答过的题\n "
        "“软件设置”中的“只记录作答过的题”默认关闭：翻过的题和交卷时未作答的题都按答错记录，"
        "计入错题、统计分析和学习记录。打开后只记录作答过的题，看过而未作答的题不计入。\n\n"
        "7、填空题和问答题的判分\n "
        "填空题每个空格一个输入框，按空格逐个判分：不区分全角半角和英文大小写，忽略空格和末尾的"
        "句号、逗号、分号；答案中用“/”或“或”列出的几种写法，填其中任一种都算对。每个空格都对才算"
        "答题正确，答案下逐空标出对错。问答题确认后显示参考答案，请对照后点“我答对了”或“我答错了”"
        "，你的评判即为本题的对错，答错的题进入错题。选择题判分后，正确选项标为绿色，选错的选项"
        "标为红色。\n\n"
        "8、界面缩放\n "
        "“软件设置”中的“界面缩放”把整个界面放大，从100%到300%，每档25%，文字和图片按放大后的"
        "大小绘制，依然清晰。只能选择窗口放得进这块屏幕的档位，放不下的档位不可选，并注明原因。"
        "第一次启动时自动选择窗口高度不超过屏幕高度80%的最大一档。更改在重新启动软件后生效；"
        "启动时所选的一档在这块屏幕上放不下（例如换了显示器），本次以放得下的最大一档显示，并提示"
        "一次。这一设置属于本机的软件，不随账号变化。\n\n"
        "9、键盘\n "
        "所有功能都可以只用键盘完成；焦点所在的按钮、列表行或输入框四周有一圈焦点框。\n "
        "通用：Tab / Shift+Tab 在当前页面上看得见的按钮、列表和输入框之间移动；Space 或 Enter "
        "按下焦点所在的按钮；Esc、Backspace（不在输入框中时）或 Alt+← 返回上一页，或关闭科目选择；"
        "F1 打开使用帮助；Ctrl+Q 退出软件。\n "
        "首页：Tab 到“主要功能”“更多功能”“备考”，按 Space 切换页面。\n "
        "列表中 ↑/↓ 移动，Enter 打开；Home/End "
        "到第一行/最后一行；行内的按钮（如章节的题卡）从当前行"
        "按 Tab 进入。\n "
        "做题时的键盘：←/→ 翻页，A–E 或 1–5 选择，Enter 确认，S 收藏，N 笔记，"
        "C 答题卡（选择题上 C 是选项），Esc 返回；PageUp/PageDown 也翻页；填空题中 Enter 到下一个"
        "空格，在最后一个空格按 Enter 确认；题中的图片用 Tab 选中后按 Enter 放大，Esc 关闭。\n "
        "笔记：打开即可输入，Tab 离开笔记到“提交”。\n "
        "题卡：←/→ 切换“全部”“错题”“未做”。\n "
        "错题：←/→ 切换“全部”“练习”“模考”“复习”。\n "
        "全真模考：←/→ 翻页，A–E 或 1–5 选择，Esc 关闭答题卡或离开考场（先询问）；交卷总要确认，"
        "默认按钮是“继续答题”，用 Tab 或 → 选中“交卷”再按 Enter 才交卷。\n "
        "考试日期：方向键选日期，Enter 确定，Esc 取消。\n "
        "登录和注册：Enter 到下一个输入框，在最后一个输入框或按钮上按 Enter 提交。\n "
        "提示框：Tab 或 ←/→ 选按钮，Enter 按下选中的按钮（起初是默认按钮），Esc 取消。"));
    m_queTypeNameValueTextView = readOnlyText(QStringLiteral(
        " [A1型题/A2型题] \n "
        "每一道考试题下面有A、B、C、D、E五个备选答案。请从中选择一个最佳答案。\n\n [A3型题] \n "
        "以下提供若干个答案，每个案例下设若干道考题。请根据答案所提供的信息，在每一道考题下面的A、B"
        "、C、D、E五个备选答案中选择一个正确答案。\n\n "
        "[A4型题]\n "
        "案例分析题：每个案例至少有3个提问，每个提问有6～12个备选答案，其中正确答案有1个或多个。\n"
        "\n [X型题] \n "
        "由一个题干和A、B、C、D、E五个备选答案组成，题干在前，选项在后。要求考生从五个备选答案中选"
        "出二个或二个以上的正确答案，多选、少选、错选均不得分。\n\n "
        "[B1型题] \n "
        "以下提供若干组考题，每组考题共用在考题前列出的A、B、C、D、E五个备选答案。请从中选择一个与"
        "问题关系最密切的答案。某个备选答案可能被选择一次、多次获不被选择。"));
    const bool about = m_selectType == HelpPage::About;
    const bool usage = m_selectType == HelpPage::Usage;
    const bool types = m_selectType == HelpPage::QuestionTypes;
    const bool known = about || usage || types;
    m_iconImageView->setVisible(!known || about);
    m_versionLbl->setVisible(!known || about);
    m_useHelperTextView->setVisible(!known || usage);
    m_queTypeNameValueTextView->setVisible(!known || types);
}

void ExamHelperViewController::takeKeys()
{
    for (QTextEdit* text : {m_useHelperTextView.data(), m_queTypeNameValueTextView.data()}) {
        if (text && text->isVisible()) {
            text->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    BaseViewController::takeKeys();
}
