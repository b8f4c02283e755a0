#include "screens/ErrorBookBar.h"

#include "platform/Background.h"
#include "platform/SegmentBar.h"
#include "platform/Switch.h"
#include "shell/Theme.h"

#include <QLabel>

#include <algorithm>
#include <array>

namespace {

constexpr int kTabsHeight = 36;
constexpr int kIndicatorTop = 34;
constexpr qreal kTabPitch = 80;

// The tabs in order; the first shows mistakes from everywhere.
constexpr std::array<std::optional<AnswerRecord::Source>, 4> kTabSources{
    std::nullopt, AnswerRecord::Source::Practice, AnswerRecord::Source::Mock,
    AnswerRecord::Source::Review};

int tabOf(const std::optional<AnswerRecord::Source>& source)
{
    const auto found = std::find(kTabSources.begin(), kTabSources.end(), source);
    return found == kTabSources.end() ? 0 : int(found - kTabSources.begin());
}

} // namespace

ErrorBookBar::ErrorBookBar(const ErrorBookFilter& filter, QWidget* parent)
    : QWidget(parent), m_filter(filter)
{
    setObjectName(QStringLiteral("errorBookBar"));
    resize(320, kHeight);
    m_sources = new SegmentBar({QStringLiteral("全部"), QStringLiteral("练习"),
                                QStringLiteral("模考"), QStringLiteral("复习")},
                               kTabPitch, kTabsHeight, kIndicatorTop, Theme::tabBarLook(), this);
    m_sources->select(tabOf(filter.source));
    connect(m_sources, &SegmentBar::pressed, this, &ErrorBookBar::chooseSource);
    m_masteredTitle = new QLabel(QStringLiteral("显示已掌握"), this);
    m_masteredTitle->setGeometry(15, kTabsHeight, 200, kHeight - kTabsHeight);
    m_mastered = new Switch(this);
    m_mastered->setAccessibleName(QStringLiteral("显示已掌握"));
    m_mastered->move(254,
                     kTabsHeight + (kHeight - kTabsHeight - m_mastered->sizeHint().height()) / 2);
    m_mastered->resize(m_mastered->sizeHint());
    m_mastered->setOn(filter.withMastered);
    connect(m_mastered, &Switch::toggled, this, [this](bool on) {
        m_filter.withMastered = on;
        emit filterChanged(m_filter);
    });
    applyLook();
}

void ErrorBookBar::applyLook()
{
    Background::fill(this, Theme::current().background);
    m_sources->setLook(Theme::tabBarLook());
}

void ErrorBookBar::chooseSource(int index)
{
    m_sources->select(index);
    const std::optional<AnswerRecord::Source> source = kTabSources.at(size_t(index));
    if (source == m_filter.source)
        return;
    m_filter.source = source;
    emit filterChanged(m_filter);
}
