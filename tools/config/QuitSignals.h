#pragma once
// Turns SIGTERM and SIGINT (a desktop logging out, Ctrl+C in a terminal) into
// a Qt signal delivered on the GUI thread, so that the tool closes as with
// its cancel button. It takes the two signals over from whatever handled them
// before (SDL queues a quit event for them that the tool never reads) and
// gives them back when it goes.
#include <QObject>

class QSocketNotifier;

namespace config {

class QuitSignals : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

signals:
    void received();

private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace config
