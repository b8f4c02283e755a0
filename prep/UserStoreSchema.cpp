// The user's store: its schema, as ordered migrations.
#include "prep/UserStoreSchema.h"

namespace UserStoreSchema {

const QList<QStringList>& migrations()
{
    static const QList<QStringList> steps = {
        {
            QStringLiteral("create table paper ("
                           " id integer primary key,"
                           " subject text not null,"
                           " handedIn text not null,"
                           " questions integer not null, right integer not null,"
                           " wrong integer not null, unanswered integer not null,"
                           " score integer not null, fullScore integer not null,"
                           " passLine integer not null,"
                           " timeLimit integer not null, timeUsed integer not null)"),
            QStringLiteral("create index paperBySubject on paper (subject, handedIn)"),
            QStringLiteral("create table paperChapter ("
                           " paper integer not null references paper (id) on delete cascade,"
                           " position integer not null,"
                           " chapterId text not null, chapterName text not null,"
                           " questions integer not null, right integer not null,"
                           " wrong integer not null, unanswered integer not null,"
                           " primary key (paper, position))"),
            QStringLiteral("create table paperType ("
                           " paper integer not null references paper (id) on delete cascade,"
                           " position integer not null,"
                           " typeId text not null, typeName text not null,"
                           " questions integer not null, right integer not null,"
                           " wrong integer not null, unanswered integer not null,"
                           " primary key (paper, position))"),
        },
        {
            QStringLiteral("create table examDate ("
                           " subject text primary key, day text not null)"),
        },
        {
            QStringLiteral("create table examRoom ("
                           " subject text primary key,"
                           " minutes integer not null, passPercent integer not null)"),
        },
        {
            QStringLiteral("create table openPaper ("
                           " subject text primary key, started text not null,"
                           " timeLimit integer not null, passPercent integer not null)"),
            QStringLiteral("create table openPaperQuestion ("
                           " subject text not null"
                           " references openPaper (subject) on delete cascade,"
                           " position integer not null, questionId text not null, answer text,"
                           " primary key (subject, position))"),
        },
        {
            QStringLiteral(
                "create table answerLog ("
                " id integer primary key,"
                " answeredAt text not null, subject text not null,"
                " questionId text not null, answer text,"
                " verdict text not null check (verdict in ('right', 'wrong', 'unmarked')))"),
            QStringLiteral("create index answerLogBySubject on answerLog (subject, id)"),
            QStringLiteral("create table reviewCard ("
                           " subject text not null, questionId text not null,"
                           " stability real not null, difficulty real not null,"
                           " due text not null, dueDay text not null, lastReview text not null,"
                           " scheduledDays integer not null, reps integer not null,"
                           " lapses integer not null, rightStreak integer not null,"
                           " mastered integer not null,"
                           " primary key (subject, questionId))"),
            QStringLiteral(
                "create index reviewCardByDue on reviewCard (subject, mastered, dueDay)"),
        },
        {
            // The study report groups by the calendar day the answer was given
            // on; kept per row so that grouping reads an index instead of
            // converting every time stamp.
            QStringLiteral("alter table answerLog add column answeredDay text"),
            QStringLiteral("update answerLog set answeredDay = date(answeredAt, 'localtime')"),
            QStringLiteral(
                "create index answerLogByDay on answerLog (subject, answeredDay, verdict)"),
            QStringLiteral("create index answerLogByQuestion on answerLog"
                           " (subject, questionId, answeredDay, verdict)"),
        },
        {
            // Where the candidate was on the paper under way, what they flagged,
            // and the unit (科目) a paper was drawn from.
            QStringLiteral("alter table openPaper add column position integer not null default 0"),
            QStringLiteral("alter table openPaper add column unitId text not null default ''"),
            QStringLiteral("alter table openPaper add column unitName text not null default ''"),
            QStringLiteral(
                "alter table openPaperQuestion add column flagged integer not null default 0"),
            QStringLiteral("alter table paper add column unitId text not null default ''"),
            QStringLiteral("alter table paper add column unitName text not null default ''"),
            // A handed-in paper's questions and answers, to open it again.
            QStringLiteral("create table paperQuestion ("
                           " paper integer not null references paper (id) on delete cascade,"
                           " position integer not null, questionId text not null, answer text,"
                           " flagged integer not null default 0,"
                           " primary key (paper, position))"),
            // Where an answer was given: practice, a timed paper or a review.
            QStringLiteral("alter table answerLog add column source text not null"
                           " default 'practice'"),
        },
        {
            // A fixed paper of the bank (历年真题, 模拟卷), taken as published:
            // its id and name, and its own pass line in points (-1: none).
            QStringLiteral("alter table openPaper add column paperId text not null default ''"),
            QStringLiteral("alter table openPaper add column paperName text not null default ''"),
            QStringLiteral(
                "alter table openPaper add column passScore integer not null default -1"),
            QStringLiteral("alter table paper add column paperId text not null default ''"),
            QStringLiteral("alter table paper add column paperName text not null default ''"),
        },
        {
            // Sync: this device's name and count of its changes, the changes
            // not yet on the service, the stamp of the value each field holds,
            // and how far each subject has read the service's changes.
            QStringLiteral("create table syncDevice ("
                           " one integer primary key check (one = 1),"
                           " device text not null, counter integer not null)"),
            QStringLiteral("create table syncOutbox ("
                           " id text primary key, subject text not null,"
                           " time integer not null, device text not null, counter integer not null,"
                           " kind text not null, key text not null, value text not null)"),
            QStringLiteral("create index syncOutboxBySubject on syncOutbox (subject, counter)"),
            QStringLiteral("create table syncStamp ("
                           " subject text not null, kind text not null, key text not null,"
                           " time integer not null, device text not null, counter integer not null,"
                           " primary key (subject, kind, key))"),
            QStringLiteral("create table syncSubject ("
                           " subject text primary key, cursor integer not null default 0,"
                           " seeded integer not null default 0, lastSync text)"),
        },
        {
            // A change queued replaces its field's older one: found by field.
            QStringLiteral("create index syncOutboxByField on syncOutbox (subject, kind, key)"),
            // Texts of notes that sync replaced or refused (笔记历史), each
            // kept once per question.
            QStringLiteral("create table noteHistory ("
                           " subject text not null, questionId text not null, text text not null,"
                           " writtenAt integer not null, setAside text not null,"
                           " primary key (subject, questionId, text))"),
        },
        {
            // Answers and handed-in papers travel to the other devices under a
            // key of their own, which names them on every device: a record
            // already held is never added twice. No key: not yet queued.
            QStringLiteral("alter table answerLog add column syncKey text"),
            QStringLiteral(
                "create unique index answerLogBySyncKey on answerLog (subject, syncKey)"),
            QStringLiteral("alter table paper add column syncKey text"),
            QStringLiteral("create unique index paperBySyncKey on paper (subject, syncKey)"),
            // The records kept before they synced are queued at each subject's
            // next sync; the fields already queued are not queued again.
            QStringLiteral("update syncSubject set seeded = 0"),
        },
    };
    return steps;
}

} // namespace UserStoreSchema
