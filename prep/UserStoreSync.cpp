// The user's store: the sync journal.
#include "prep/UserStore.h"

#include "bank/SqlConnection.h"
#include "prep/SyncedRecords.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace {

// The kind under which the exam day travels. Its key is the subject itself: seed queues it that
// way, and keepChange applies only a change whose key equals the subject.
const QString kExamDate = QStringLiteral("examDate");

// A value as one line of compact JSON (a document holds only arrays and
// objects, so the value travels inside one).
QString jsonText(const QJsonValue& value)
{
    // A document cannot hold a bare scalar, so the value goes inside a one-element array. The
    // compact text is then "[" + value + "]", and mid(1, size - 2) drops the first and last byte.
    // For example, 42 becomes "[42]" (size 4), and mid(1, 2) gives "42".
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

QJsonValue jsonValue(const QString& text)
{
    // This reverses jsonText by wrapping the stored text in brackets again and parsing it. Text
    // that does not parse gives a document that is not an array, and then the result is a null
    // QJsonValue.
    const QJsonDocument wrapped = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + "]");
    return wrapped.isArray() ? wrapped.array().first() : QJsonValue();
}

// This reads the current row by column name, so the caller must already have moved the result set
// onto a row with next().
SyncStamp stampOf(const ResultSet& rows)
{
    return {rows.integerForColumn(QStringLiteral("time")),
            rows.stringForColumn(QStringLiteral("device")),
            rows.integerForColumn(QStringLiteral("counter"))};
}

// This device's name and count of its changes, the name made on first use;
// inside a transaction. Nothing when the store cannot be read or written.
std::optional<std::pair<QString, qint64>> deviceRow(SqlConnection& db)
{
    {
        // The inner block ends this result set before the insert below runs on the same
        // connection.
        std::optional<ResultSet> rows =
            db.executeQuery(QStringLiteral("select device, counter from syncDevice"));
        if (!rows)
            return std::nullopt;
        // syncDevice holds at most one row, because its primary key is checked to equal 1. A
        // stored row returns the name and counter as they are.
        if (rows->next())
            return std::pair(rows->stringForColumnIndex(0), rows->integerForColumnIndex(1));
    }
    // 64 random bits: two devices of one account never share a name.
    const QString device = QString::number(QRandomGenerator::system()->generate64(), 16)
                               .rightJustified(16, QLatin1Char('0'));
    // The name is stored with counter 0. journalChanges pre-increments the counter, so this
    // device's first journaled change gets counter 1.
    if (!db.executeUpdate(
            QStringLiteral("insert into syncDevice (one, device, counter) values (1, ?, 0)"),
            {device}))
        return std::nullopt;
    return std::pair(device, qint64(0));
}

} // namespace

QString UserStore::syncDevice()
{
    QMutexLocker lock(&m_mutex);
    // This stays empty when the device row can neither be read nor created.
    QString device;
    inTransaction([&] {
        const std::optional<std::pair<QString, qint64>> row = deviceRow(*m_db);
        if (row)
            device = row->first;
        // The lambda's result tells inTransaction whether the work succeeded.
        return row.has_value();
    });
    return device;
}

// This takes no lock of its own, unlike the public entry points in this file, which lock m_mutex
// before reaching it.
std::optional<SyncStamp> UserStore::heldStamp(const QString& subject, const QString& kind,
                                              const QString& key)
{
    std::optional<ResultSet> rows =
        m_db->executeQuery(QStringLiteral("select time, device, counter from syncStamp"
                                          " where subject = ? and kind = ? and key = ?"),
                           {subject, kind, key});
    // A failed query and a missing row both give nullopt, so a read error looks the same as a
    // field with no stamp.
    if (rows && rows->next())
        return stampOf(*rows);
    return std::nullopt;
}

bool UserStore::journalChanges(const QString& subject, const QList<LocalChange>& changes,
                               bool asSeed)
{
    // An empty batch writes nothing, not even a new device row.
    if (changes.isEmpty())
        return true;
    // The counter is advanced in memory for each change and stored once, after the loop.
    const std::optional<std::pair<QString, qint64>> row = deviceRow(*m_db);
    if (!row)
        return false;
    const QString& device = row->first;
    qint64 counter = row->second;
    // The whole batch shares one wall-clock time.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const LocalChange& change : changes) {
        // A record added to a union is new under its own key: nothing to replace.
        const bool isField = !SyncedRecords::isUnion(change.kind);
        // Union kinds skip the stamp lookup. Each of their records has a key of its own, so
        // nothing is held to compare against.
        const std::optional<SyncStamp> held =
            isField ? heldStamp(subject, change.kind, change.key) : std::nullopt;
        // What was there before sync began is older than any change; a change
        // made here is later than the value it replaces, even when that came
        // from a device whose clock runs ahead of ours.
        if (asSeed && held)
            continue;
        // Seed changes get time 0, so any real change outranks them. Otherwise the time is
        // max(now, held + 1). For example, with now = 1000 and a held time of 1500 from a fast
        // clock, the change gets 1501; with a held time of 900 it gets 1000. With a stored counter
        // of 7, this change gets counter 8.
        const SyncStamp stamp{asSeed ? 0 : std::max(now, held ? held->time + 1 : 0), device,
                              ++counter};
        // The id joins the device name and the counter with a colon. It stays unique on this
        // device because the counter only grows.
        const QString id = device + QLatin1Char(':') + QString::number(stamp.counter);
        // Only the field's latest value needs to travel.
        if ((isField &&
             !m_db->executeUpdate(QStringLiteral("delete from syncOutbox where"
                                                 " subject = ? and kind = ? and key = ?"),
                                  {subject, change.kind, change.key})) ||
            !m_db->executeUpdate(
                QStringLiteral("insert into syncOutbox (id, subject, time, device, counter, kind,"
                               " key, value) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                {id, subject, stamp.time, device, stamp.counter, change.kind, change.key,
                 jsonText(change.value)}) ||
            (isField &&
             !m_db->executeUpdate(
                 QStringLiteral("insert or replace into syncStamp (subject, kind, key, time,"
                                " device, counter) values (?, ?, ?, ?, ?, ?)"),
                 {subject, change.kind, change.key, stamp.time, device, stamp.counter})))
            return false;
    }
    // This stores the last counter used, so the next batch continues from it. Any earlier false
    // return skips this line; committing or discarding the work is left to the caller's
    // transaction.
    return m_db->executeUpdate(QStringLiteral("update syncDevice set counter = ?"), {counter});
}

// The result has three states. It is nullopt when the read fails, false when the subject has no
// row or seeded is 0, and true once seed has marked it.
std::optional<bool> UserStore::syncing(const QString& subject)
{
    std::optional<ResultSet> rows = m_db->executeQuery(
        QStringLiteral("select seeded from syncSubject where subject = ?"), {subject});
    if (!rows)
        return std::nullopt;
    return rows->next() && rows->integerForColumnIndex(0) != 0;
}

bool UserStore::queueRecord(const QString& subject, const QString& kind, const QString& table,
                            qint64 row, const QJsonValue& value)
{
    const std::optional<bool> queue = syncing(subject);
    // Before seeding, this returns true and queues nothing. The record keeps a null syncKey, and
    // queueOwnRecords picks it up at the next seed. A read error returns false.
    if (!queue || !*queue)
        return queue.has_value();
    const std::optional<std::pair<QString, qint64>> device = deviceRow(*m_db);
    if (!device)
        return false;
    // The key comes from this device's name and the row id. Other devices store the record under
    // this same key.
    const QString key = SyncedRecords::recordKey(device->first, row);
    // The table name is spliced into the statement. In the schema, only answerLog and paper carry
    // a syncKey column. The change is journaled only if storing its key succeeded.
    return m_db->executeUpdate(QStringLiteral("update %1 set syncKey = ? where id = ?").arg(table),
                               {key, row}) &&
           journalChanges(subject, {{kind, key, value}});
}

// Any kind other than an answer is looked up in paper.
bool UserStore::holdsRecord(const QString& subject, const QString& kind, const QString& key)
{
    const QString table =
        kind == SyncedRecords::kAnswerKind ? QStringLiteral("answerLog") : QStringLiteral("paper");
    std::optional<ResultSet> rows = m_db->executeQuery(
        QStringLiteral("select 1 from %1 where subject = ? and syncKey = ?").arg(table),
        {subject, key});
    // A failed query counts as not held.
    return rows && rows->next();
}

bool UserStore::addRecord(const QString& subject, const SyncChange& change)
{
    // A record that is already held returns success without being rewritten, so reading a page
    // again adds nothing twice.
    if (holdsRecord(subject, change.kind, change.key))
        return true;
    // A record this version cannot read stays on the service, as a change to
    // a question this bank lacks does.
    if (change.kind == SyncedRecords::kAnswerKind) {
        const std::optional<AnswerRecord> answer = SyncedRecords::answerFrom(change.value, subject);
        // An unreadable answer returns true, so the batch continues without it. A readable one is
        // logged under the sender's key.
        return !answer || logAnswer(*answer, change.key).has_value();
    }
    const std::optional<PaperRecord> paper = SyncedRecords::paperFrom(change.value, subject);
    // Every kind other than an answer is treated as a paper.
    return !paper || writePaper(*paper, change.key).has_value();
}

Result<> UserStore::journal(const QString& subject, const QList<LocalChange>& changes)
{
    QMutexLocker lock(&m_mutex);
    // The batch is written in one transaction under the lock. saved turns the outcome into a
    // Result, carrying the user-facing message on failure.
    return saved(inTransaction([&] { return journalChanges(subject, changes); }),
                 QStringLiteral("同步记录没有保存，这些进度不会同步到其他设备"));
}

Result<> UserStore::seed(const QString& subject, const QList<LocalChange>& bankProgress)
{
    QMutexLocker lock(&m_mutex);
    const bool written = inTransaction([&] {
        // This copies the caller's bank progress so the store's own fields can be appended to it.
        QList<LocalChange> held = bankProgress;
        std::optional<ResultSet> day = m_db->executeQuery(
            QStringLiteral("select day from examDate where subject = ?"), {subject});
        if (!day)
            return false;
        // An exam day, if one is set, is queued as kExamDate with the subject as its key.
        if (day->next())
            held.append({kExamDate, subject, day->stringForColumnIndex(0)});
        // The read is closed before queueOwnRecords starts writing.
        day->close();
        if (!queueOwnRecords(subject, held))
            return false;
        std::optional<ResultSet> state = m_db->executeQuery(
            QStringLiteral("select cursor, lastSync from syncSubject where subject = ?"),
            {subject});
        if (!state)
            return false;
        // An existing row keeps its cursor and lastSync. A subject seen for the first time starts
        // at cursor 0 with an empty lastSync.
        const bool known = state->next();
        const qint64 cursor = known ? state->integerForColumnIndex(0) : 0;
        const QString lastSync = known ? state->stringForColumnIndex(1) : QString();
        state->close();
        // asSeed stamps these changes at time 0 and skips any field that already holds a stamp.
        // Setting seeded to 1 makes queueRecord queue new records directly from now on. The last
        // migration resets seeded to 0, which makes every subject run this again.
        return journalChanges(subject, held, true) &&
               m_db->executeUpdate(QStringLiteral("insert or replace into syncSubject"
                                                  " (subject, cursor, seeded, lastSync)"
                                                  " values (?, ?, 1, ?)"),
                                   {subject, cursor, lastSync});
    });
    return saved(written, QStringLiteral("同步记录没有保存，请稍后再试"));
}

bool UserStore::queueOwnRecords(const QString& subject, QList<LocalChange>& held)
{
    const std::optional<std::pair<QString, qint64>> device = deviceRow(*m_db);
    if (!device)
        return false;
    // Every review card is appended, not only new ones. Cards whose fields already hold a stamp
    // are then skipped by the asSeed rule in journalChanges.
    for (const ReviewCard& card : readReviewCards(QStringLiteral("subject = ?"), {subject}))
        held.append(
            {SyncedRecords::kReviewKind, card.questionId, SyncedRecords::reviewValue(card)});
    // Answers and papers not yet queued get their keys now.
    for (const auto& [row, answer] :
         readAnswers(QStringLiteral("subject = ? and syncKey is null"), {subject})) {
        // The key is written to the row before the record is queued, so holdsRecord finds it
        // afterwards.
        const QString key = SyncedRecords::recordKey(device->first, row);
        if (!m_db->executeUpdate(QStringLiteral("update answerLog set syncKey = ? where id = ?"),
                                 {key, row}))
            return false;
        held.append({SyncedRecords::kAnswerKind, key, SyncedRecords::answerValue(answer)});
    }
    // Papers are taken in id order, so they receive rising counters and outbox sends them in that
    // same order.
    for (PaperRecord& paper :
         readPapers(QStringLiteral("subject = ? and syncKey is null order by id"), {subject})) {
        // The paper's questions and answers are loaded before its value is built.
        paper.answers = paperAnswers(paper.id);
        const QString key = SyncedRecords::recordKey(device->first, paper.id);
        if (!m_db->executeUpdate(QStringLiteral("update paper set syncKey = ? where id = ?"),
                                 {key, paper.id}))
            return false;
        held.append({SyncedRecords::kPaperKind, key, SyncedRecords::paperValue(paper)});
    }
    return true;
}

SyncState UserStore::syncState(const QString& subject)
{
    QMutexLocker lock(&m_mutex);
    SyncState state;
    std::optional<ResultSet> rows = m_db->executeQuery(
        QStringLiteral("select cursor, seeded, lastSync from syncSubject where subject = ?"),
        {subject});
    if (rows && rows->next()) {
        // A negative stored cursor is raised to 0.
        state.cursor = std::max<qint64>(0, rows->integerForColumnIndex(0));
        state.seeded = rows->integerForColumnIndex(1) != 0;
        // A null or unparseable lastSync gives an invalid QDateTime.
        state.lastSync = QDateTime::fromString(rows->stringForColumnIndex(2), Qt::ISODateWithMs);
    }
    // The first read is closed before the count query runs.
    if (rows)
        rows->close();
    std::optional<ResultSet> waiting = m_db->executeQuery(
        QStringLiteral("select count(*) from syncOutbox where subject = ?"), {subject});
    // If the count fails, waiting keeps SyncState's default.
    if (waiting && waiting->next())
        state.waiting = int(waiting->integerForColumnIndex(0));
    return state;
}

QList<SyncChange> UserStore::outbox(const QString& subject, int limit)
{
    QMutexLocker lock(&m_mutex);
    QList<SyncChange> changes;
    // This returns at most limit changes, oldest first by the counter journalChanges assigned.
    std::optional<ResultSet> rows = m_db->executeQuery(
        QStringLiteral("select id, time, device, counter, kind, key, value from syncOutbox"
                       " where subject = ? order by counter limit ?"),
        {subject, qint64(limit)});
    while (rows && rows->next()) {
        changes.append({rows->stringForColumn(QStringLiteral("id")), stampOf(*rows),
                        rows->stringForColumn(QStringLiteral("kind")),
                        rows->stringForColumn(QStringLiteral("key")),
                        jsonValue(rows->stringForColumn(QStringLiteral("value")))});
    }
    return changes;
}

Result<> UserStore::markSent(const QStringList& ids)
{
    QMutexLocker lock(&m_mutex);
    const bool written = inTransaction([&] {
        for (const QString& id : ids) {
            // All the deletes share one transaction. An id that is not in the outbox deletes
            // nothing and still succeeds.
            if (!m_db->executeUpdate(QStringLiteral("delete from syncOutbox where id = ?"), {id}))
                return false;
        }
        return true;
    });
    return saved(written, QStringLiteral("同步状态没有保存，下次同步会再发送一次"));
}

QList<SyncChange> UserStore::laterThanHeld(const QString& subject, const QList<SyncChange>& changes)
{
    // The latest of the batch per field first: a page may change one field twice.
    QHash<std::pair<QString, QString>, qsizetype> latest;
    // This finds the latest change for each (kind, key) pair; on equal stamps, the first one wins.
    // For example, if indices 2 and 5 touch the same field and index 5 has the later stamp, the
    // pair maps to 5 and index 2 is dropped below.
    for (qsizetype i = 0; i < changes.size(); ++i) {
        const auto field = std::pair(changes[i].kind, changes[i].key);
        const auto found = latest.constFind(field);
        if (found == latest.cend() || changes[*found].stamp < changes[i].stamp)
            latest.insert(field, i);
    }
    // The lock is taken only after this in-memory pass, just before the store is read.
    QMutexLocker lock(&m_mutex);
    QList<SyncChange> later;
    for (qsizetype i = 0; i < changes.size(); ++i) {
        const SyncChange& change = changes[i];
        if (latest.value(std::pair(change.kind, change.key)) != i)
            continue;
        // A union record is passed on only when no record with its key is held yet.
        if (SyncedRecords::isUnion(change.kind)) {
            if (!holdsRecord(subject, change.kind, change.key))
                later.append(change);
            continue;
        }
        const std::optional<SyncStamp> held = heldStamp(subject, change.kind, change.key);
        // A field change is passed on when nothing is held or the held stamp orders before it.
        // Equal stamps are dropped.
        if (!held || *held < change.stamp)
            later.append(change);
    }
    return later;
}

QHash<QString, SyncStamp> UserStore::heldStamps(const QString& subject, const QString& kind,
                                                const QStringList& keys)
{
    QMutexLocker lock(&m_mutex);
    QHash<QString, SyncStamp> stamps;
    for (const QString& key : keys) {
        // Keys without a stamp are left out of the hash.
        if (const std::optional<SyncStamp> held = heldStamp(subject, kind, key))
            stamps.insert(key, *held);
    }
    return stamps;
}

bool UserStore::keepChange(const QString& subject, const SyncChange& change)
{
    if (SyncedRecords::isUnion(change.kind))
        return addRecord(subject, change);
    const std::optional<SyncStamp> held = heldStamp(subject, change.kind, change.key);
    // When the held value is as new or newer, nothing is written. The result is still true, so
    // settle's loop goes on.
    if (held && !(*held < change.stamp))
        return true;
    // A card this version cannot read leaves the one held here as it is.
    std::optional<std::optional<ReviewCard>> card;
    if (change.kind == SyncedRecords::kReviewKind) {
        card = SyncedRecords::reviewFrom(change.value, subject, change.key);
        // An unreadable card writes no stamp, so the field keeps its held stamp and value.
        if (!card)
            return true;
    }
    // The stamp is written before the value, and both run inside settle's transaction.
    if (!m_db->executeUpdate(
            QStringLiteral("insert or replace into syncStamp (subject, kind, key, time, device,"
                           " counter) values (?, ?, ?, ?, ?, ?)"),
            {subject, change.kind, change.key, change.stamp.time, change.stamp.device,
             change.stamp.counter}))
        return false;
    if (card)
        return setReviewCard(subject, change.key, *card);
    // For other fields only the stamp is stored. A value is applied only for the exam date of this
    // very subject.
    if (change.kind != kExamDate || change.key != subject)
        return true;
    const QDate day = QDate::fromString(change.value.toString(), Qt::ISODate);
    // A value that is not a valid ISO date, such as null, removes the subject's exam day.
    if (!day.isValid())
        return m_db->executeUpdate(QStringLiteral("delete from examDate where subject = ?"),
                                   {subject});
    // A valid day is written back in ISO form.
    return m_db->executeUpdate(
        QStringLiteral("insert or replace into examDate (subject, day) values (?, ?)"),
        {subject, day.toString(Qt::ISODate)});
}

Result<> UserStore::settle(const QString& subject, const QList<SyncChange>& applied,
                           const QList<SyncChange>& page, qint64 cursor, const QDateTime& now,
                           const QList<NoteVersion>& setAside)
{
    QMutexLocker lock(&m_mutex);
    const bool written = inTransaction([&] {
        // A text already kept keeps its first moment: a page read again
        // after a crash adds nothing.
        for (const NoteVersion& note : setAside) {
            // The primary key (subject, questionId, text) makes insert or ignore keep only the
            // first copy of a text. setAside is stored as UTC ISO text so that it sorts by time.
            if (!m_db->executeUpdate(
                    QStringLiteral("insert or ignore into noteHistory"
                                   " (subject, questionId, text, writtenAt, setAside)"
                                   " values (?, ?, ?, ?, ?)"),
                    {subject, note.questionId, note.text, note.writtenAt,
                     note.setAside.toUTC().toString(Qt::ISODateWithMs)}))
                return false;
        }
        for (const SyncChange& change : applied) {
            // Any failure returns false, and the whole lambda's work is then reported as not
            // saved.
            if (!keepChange(subject, change))
                return false;
        }
        for (const SyncChange& returned : page) {
            const std::optional<SyncStamp> held = heldStamp(subject, returned.kind, returned.key);
            // This handles one of this device's own changes coming back in the page with a
            // different time. The held stamp takes the page's time, so later comparisons match the
            // copy that came back.
            if (held && held->device == returned.stamp.device &&
                held->counter == returned.stamp.counter && held->time != returned.stamp.time &&
                !m_db->executeUpdate(
                    QStringLiteral("update syncStamp set time = ? where subject = ?"
                                   " and kind = ? and key = ?"),
                    {returned.stamp.time, subject, returned.kind, returned.key}))
                return false;
        }
        std::optional<ResultSet> seeded = m_db->executeQuery(
            QStringLiteral("select seeded from syncSubject where subject = ?"), {subject});
        if (!seeded)
            return false;
        // seeded is carried over unchanged; a missing row gives 0.
        const qint64 wasSeeded = seeded->next() ? seeded->integerForColumnIndex(0) : 0;
        seeded->close();
        // The cursor and lastSync are written in the same transaction as the applied changes. A
        // page not fully saved is therefore read again.
        return m_db->executeUpdate(
            QStringLiteral("insert or replace into syncSubject"
                           " (subject, cursor, seeded, lastSync)"
                           " values (?, ?, ?, ?)"),
            {subject, cursor, wasSeeded, now.toUTC().toString(Qt::ISODateWithMs)});
    });
    return saved(written, QStringLiteral("其他设备的进度没有保存，下次同步会再取一次"));
}

Result<> UserStore::readAgainFromStart(const QString& subject, const QStringList& kinds)
{
    QMutexLocker lock(&m_mutex);
    const bool written = inTransaction([&] {
        // Once these kinds hold no stamps, every incoming change of them passes laterThanHeld.
        // Resetting the cursor to 0 makes the next sync read from the start.
        for (const QString& kind : kinds) {
            if (!m_db->executeUpdate(
                    QStringLiteral("delete from syncStamp where subject = ? and kind = ?"),
                    {subject, kind}))
                return false;
        }
        return m_db->executeUpdate(
            QStringLiteral("update syncSubject set cursor = 0 where subject = ?"), {subject});
    });
    return saved(written, QStringLiteral("同步记录没有保存，请稍后再试"));
}

std::optional<QList<NoteVersion>> UserStore::noteHistory(const QString& subject,
                                                         const QString& questionId)
{
    QMutexLocker lock(&m_mutex);
    // Versions are listed newest set-aside first; among equal times, the one inserted later comes
    // first.
    std::optional<ResultSet> rows = m_db->executeQuery(
        QStringLiteral("select text, writtenAt, setAside from noteHistory"
                       " where subject = ? and questionId = ? order by setAside desc, rowid desc"),
        {subject, questionId});
    if (!rows)
        return std::nullopt;
    QList<NoteVersion> history;
    while (rows->next()) {
        history.append({questionId, rows->stringForColumnIndex(0), rows->integerForColumnIndex(1),
                        QDateTime::fromString(rows->stringForColumnIndex(2), Qt::ISODateWithMs)});
    }
    // A read that fails partway returns nullopt rather than a partial list.
    if (rows->failed())
        return std::nullopt;
    return history;
}
