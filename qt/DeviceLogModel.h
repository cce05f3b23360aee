#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QStringList>
#include <QThreadPool>

#include "document/DeviceLog.h"

namespace q318::qt {

// The device log for a view, a page at a time: the newest entries first, more as the view
// scrolls to the end. Every query runs on a worker thread of its own, so the window never
// waits for the database; the answers arrive as signals.
class DeviceLogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr std::size_t kPage = 200;

    explicit DeviceLogModel(const std::string& logPath, QObject* parent = nullptr);
    ~DeviceLogModel() override;

    // Starts over with the first page of the matches; an empty port or text keeps every entry.
    void SetFilter(const QString& port, const QString& text);
    // Asks for the port names the log holds (PortsArrived).
    void RequestPorts();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    const document::DeviceLogEntry& Entry(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    bool Loading() const { return loading_; }

signals:
    void PageArrived(int rows);
    // How many entries match the filter, and how many the log holds.
    void CountArrived(qulonglong matches, qulonglong total);
    void PortsArrived(const QStringList& ports);
    // The log cannot be read: its path and the reason.
    void Failed(const QString& error);
    // A note from importing an older log.
    void Note(const QString& text);

private:
    void FetchPage();
    void Run(std::function<void()> task);

    std::shared_ptr<document::DeviceLog> log_;
    document::LogFilter filter_;
    std::vector<document::DeviceLogEntry> rows_;
    int generation_ = 0;
    bool loading_ = false;
    bool exhausted_ = true;
    QThreadPool pool_;
};

}  // namespace q318::qt
