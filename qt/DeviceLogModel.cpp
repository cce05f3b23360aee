/*
 * Presents the device log to a Qt view as a table filled a page at a time. Every query runs on a
 * one-thread pool, capturing the shared log and a copy of its inputs, and posts its answer back to
 * the model's thread with invokeMethod. generation_ is raised on every filter change; an answer
 * carrying an older generation is dropped, so results from a superseded filter never land in the
 * rows. loading_ and exhausted_ decide, through canFetchMore, whether the view may ask for the
 * next page.
 */
#include "qt/DeviceLogModel.h"

#include <utility>

#include <QMetaObject>

#include "ui/Format.h"

namespace q318::qt {

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

QString Trim(const std::optional<document::TrimValues>& t)
{
    // No trim values give an empty cell; span 5, zero -2 give "span 5, zero -2".
    return t ? Q(ui::Format("span %d, zero %d", t->span, t->zero)) : QString();
}

// The order must match the names in headerData and the cases in data; ColumnCount, being last, is
// the number of columns.
enum Column { Time, Port, Device, Command, Type, Outcome, File, AsFound, AsLeft, User, Host, Message, ColumnCount };

}  // namespace

DeviceLogModel::DeviceLogModel(const std::string& logPath, QObject* parent)
    : QAbstractTableModel(parent), log_(std::make_shared<document::DeviceLog>(logPath))
{
    // One query at a time, in the order asked: the first page comes before the count.
    pool_.setMaxThreadCount(1);
}

DeviceLogModel::~DeviceLogModel()
{
    // clear drops tasks not yet started and Interrupt is sent to the log; waitForDone then blocks
    // until the worker is idle, so no task still uses this once destruction goes on.
    pool_.clear();
    log_->Interrupt();
    pool_.waitForDone();
}

void DeviceLogModel::Run(std::function<void()> task)
{
    pool_.start(std::move(task));
}

void DeviceLogModel::SetFilter(const QString& port, const QString& text)
{
    beginResetModel();
    // Answers to queries started before this point now carry a stale generation and are ignored.
    ++generation_;
    rows_.clear();
    filter_ = {};
    filter_.port = port.toStdString();
    filter_.text = text.toStdString();
    // Neither flag is left set from the old filter, so canFetchMore allows paging again.
    exhausted_ = false;
    loading_ = false;
    endResetModel();
    // What was asked for the old filter is of no use now.
    pool_.clear();
    // clear removes only queued tasks, so the running query also gets an Interrupt.
    log_->Interrupt();
    FetchPage();
    const int generation = generation_;
    // The filter is captured by value, so the worker never reads members the user-interface thread
    // may change.
    Run([this, log = log_, filter = filter_, generation] {
        std::size_t matches = 0, total = 0;
        std::string error = log->Count(filter, matches);
        // With no filter the match count is already the total and one Count suffices; otherwise a
        // second Count with an empty filter gives the total, e.g. 12 matches of 340.
        if (error.empty() && filter.port.empty() && filter.text.empty())
            total = matches;
        else if (error.empty())
            error = log->Count({}, total);
        QMetaObject::invokeMethod(this, [this, generation, matches, total, error] {
            // A newer SetFilter ran meanwhile: this count belongs to the old filter.
            if (generation != generation_)
                return;
            if (!error.empty())
                emit Failed(Q(error));
            else
                emit CountArrived(matches, total);
        });
    });
}

void DeviceLogModel::RequestPorts()
{
    // No generation check here: the port list does not depend on the filter.
    Run([this, log = log_] {
        std::vector<std::string> ports;
        const std::string error = log->Ports(ports);
        const std::string note = log->ImportNote();
        QMetaObject::invokeMethod(this, [this, ports = std::move(ports), error, note] {
            // The note is emitted even when listing the ports failed.
            if (!note.empty())
                emit Note(Q(note));
            if (!error.empty()) {
                emit Failed(Q(error));
                return;
            }
            QStringList list;
            for (const std::string& p : ports)
                list << Q(p);
            emit PortsArrived(list);
        });
    });
}

void DeviceLogModel::FetchPage()
{
    loading_ = true;
    const int generation = generation_;
    // The offset is the number of rows already held, so 400 loaded rows ask for rows 400 onward,
    // at most kPage of them.
    const document::LogQuery query{filter_, rows_.size(), kPage};
    Run([this, log = log_, query, generation] {
        auto page = std::make_shared<std::vector<document::DeviceLogEntry>>();
        page->reserve(kPage);
        // The page is shared through a pointer, so the queued lambda carries the entries without
        // copying them.
        const std::string error = log->Query(query, [&](document::DeviceLogEntry&& e) { page->push_back(std::move(e)); });
        QMetaObject::invokeMethod(this, [this, generation, page, error] {
            if (generation != generation_)
                return;
            loading_ = false;
            if (!error.empty()) {
                // Marking the log exhausted after an error stops the view from asking again and
                // again.
                exhausted_ = true;
                emit Failed(Q(error));
                return;
            }
            // A short page means the end; a last page of exactly kPage rows costs one more fetch
            // that returns none.
            exhausted_ = page->size() < kPage;
            if (!page->empty()) {
                const int first = static_cast<int>(rows_.size());
                // The last index is inclusive: 200 rows after 400 are rows 400..599.
                beginInsertRows({}, first, first + static_cast<int>(page->size()) - 1);
                for (auto& e : *page)
                    rows_.push_back(std::move(e));
                endInsertRows();
            }
            // Emitted even for an empty page, so a listener learns the fetch is done.
            emit PageArrived(static_cast<int>(page->size()));
        });
    });
}

int DeviceLogModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DeviceLogModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DeviceLogModel::data(const QModelIndex& index, int role) const
{
    // The row check also covers indexes held across a reset.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    const document::DeviceLogEntry& e = Entry(index.row());
    switch (index.column()) {
    case Time: return Q(e.time);
    case Port: return Q(e.port);
    case Device: return Q(e.device);
    // A command with a detail shows as "command (detail)".
    case Command: return Q(e.command + (e.detail.empty() ? "" : " (" + e.detail + ")"));
    case Type: return Q(e.deviceType);
    case Outcome: return Q(e.outcome);
    case File: return Q(e.file);
    case AsFound: return Trim(e.asFound);
    case AsLeft: return Trim(e.asLeft);
    case User: return Q(e.user);
    case Host: return Q(e.host);
    // simplified folds line breaks and runs of spaces into single spaces for the one-line cell.
    case Message: return Q(e.message).simplified();
    default: return {};
    }
}

QVariant DeviceLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const names[] = {"Time (UTC)", "Port", "Device", "Command",  "Type", "Outcome",
                                        "File",       "As found", "As left", "User", "Host", "Message"};
    // Sections outside the columns give an empty QVariant.
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(names[section]) : QVariant();
}

bool DeviceLogModel::canFetchMore(const QModelIndex& parent) const
{
    // loading_ keeps a second request for the same offset from starting while one is pending.
    return !parent.isValid() && !exhausted_ && !loading_;
}

void DeviceLogModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent))
        FetchPage();
}

}  // namespace q318::qt
