/*
 * Builds the settings window and runs it until it closes. The constructor fills the widgets, opens
 * the controller and then loads the saved settings; after that, work arrives through the slots
 * tied up in connectSlots and through a repeating timer that calls runJoypadTest. Saving closes
 * the window only when writeSettings succeeds, and cancelling closes it without calling
 * writeSettings. The paths of both settings files are built from m_saveDir.
 */
#include "Dialog.h"

#include <QStandardItemModel>
#include <QStringListModel>
#include <QTimerEvent>

#include "DialogUi.h"
#include "IniFile.h"

namespace config {
namespace {

// The live controller test looks at the controller ten times a second.
constexpr int kJoypadTestMs = 100;
// The game's thresholds before the sensitivity is read.
constexpr int kDefaultAxisValue = 1000;

}  // namespace

Dialog::Dialog(const DialogContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_ui(std::make_unique<DialogUi>()), m_displayInfo(context.displays) {
    m_ui->setupUi(this);
    m_adapters = m_displayInfo.getAdapters();
    // Missing displays bring a warning and no more: construction goes on with the list getAdapters
    // returned.
    if (context.displays == nullptr) {
        report(QMessageBox::Warning, QString(), QStringLiteral("ディスプレイの情報を取得できません"));
    }
    buildWindowSizes();
    // The custom entry comes first, so m_windowSizes[i] sits at combo index i + 1; the first size
    // is entry 1.
    m_ui->windowSizeComboBox->addItem(QStringLiteral("カスタム"));
    for (const WindowSize& s : m_windowSizes) {
        m_ui->windowSizeComboBox->addItem(QStringLiteral("%1x%2").arg(s.width).arg(s.height));
    }
    // The window sizes are already in their combo, so filling it ran no slot. Combos filled from
    // here on do run theirs, as Qt reports the index change when an empty combo gets its first
    // entry.
    connectSlots();
    setUpFolders();
    loadActions(QStringLiteral(":/res/resource/action.dat"));
    loadKeyCodes(QStringLiteral(":/res/resource/keycode.dat"));
    m_ui->adapterComboBox->addItems(m_adapters);
    // Called by hand because an empty adapter list changes no index and so sends no signal.
    adapterComboSelect(0);

    // The dialog is the model's parent and deletes it. The pointer is null until here, so nothing
    // that uses the table's model may run earlier.
    m_registModel = new QStandardItemModel(0, 4, this);
    m_ui->registTableView->setModel(m_registModel);
    resetRegistTable();

    m_ui->fullScreenFitcomboBox->addItems({QStringLiteral("左右に黒い額縁"), QStringLiteral("等倍表示で上下左右に額縁"),
                                           QStringLiteral("左右に拡大、上下にスクロール"),
                                           QStringLiteral("アスペクト比を保たない")});
    m_ui->fullScreenFitcomboBox->setCurrentIndex(0);
    loadFontList();

    // Only a failed start is reported here; having no controller is told apart below by the pad
    // count.
    if (m_joypad.open(kDefaultAxisValue, kDefaultAxisValue) == DirectJoypad::OpenResult::Failed) {
        report(QMessageBox::Warning, QStringLiteral("ERROR"), QStringLiteral("ジョイパッドを初期化できません"));
    }
    // The id is not kept, since QObject stops its timers when it is destroyed.
    startTimer(kJoypadTestMs);

    loadConfig();
    loadDefaultKeys();
    loadKeyConfig();
    // Measures what the table holds at this moment; rows added later do not widen the columns by
    // themselves.
    m_ui->registTableView->resizeColumnsToContents();
    m_ui->registTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_padControlLabels = listPadControls();
    if (m_joypad.getPadCount() > 0) {
        // All twelve combos get the same list, so an index means the same control in each of them.
        QComboBox* const combos[] = {m_ui->comboUpBox,    m_ui->comboDownBox,   m_ui->comboLeftBox,
                                     m_ui->comboRightBox, m_ui->comboABox,      m_ui->comboBBox,
                                     m_ui->comboCBox,     m_ui->comboDBox,      m_ui->comboSkipBox,
                                     m_ui->comboKSkipBox, m_ui->comboPageUpBox, m_ui->comboPageDownBox};
        for (QComboBox* combo : combos) combo->addItems(m_padControlLabels);
        loadJoypadConfig();
    } else {
        showNoController();
    }
    loadSensitivity();
}

// Defined here, where DialogUi is a complete type, because the unique_ptr in the header cannot
// delete it otherwise.
Dialog::~Dialog() { m_joypad.close(); }

// Call this once, after setupUi: a second call would make each slot run twice per signal.
void Dialog::connectSlots() {
    DialogUi& u = *m_ui;
    connect(u.saveButton, &QPushButton::clicked, this, &Dialog::saveButtonClick);
    connect(u.cancelButton, &QPushButton::clicked, this, &Dialog::cancelButtonClick);
    connect(u.defaultButton, &QPushButton::clicked, this, &Dialog::defaultButtonClick);
    connect(u.adapterComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &Dialog::adapterComboSelect);
    connect(u.fontComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &Dialog::fontComboSelect);
    connect(u.windowSizeComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &Dialog::windowSizeComboSelect);
    // textEdited is sent only for the user's typing, so a size written into these fields by code
    // does not come back through the slots.
    connect(u.winWidthEdit, &QLineEdit::textEdited, this, &Dialog::winWidthChange);
    connect(u.winHeightEdit, &QLineEdit::textEdited, this, &Dialog::winHeightChange);
    connect(u.saveFolderButton, &QPushButton::clicked, this, &Dialog::saveFolderButtonClick);
    connect(u.captureFolderButton, &QPushButton::clicked, this, &Dialog::captureFolderButtonClick);
    connect(u.colorToolButton, &QToolButton::clicked, this, &Dialog::colorToolButtonClick);
    connect(u.actionListView, &QListView::clicked, this, &Dialog::actionClick);
    connect(u.clearSaveButton, &QPushButton::clicked, this, &Dialog::clearSaveButtonClick);
    connect(u.clearSystemButton, &QPushButton::clicked, this, &Dialog::clearSystemButtonClick);
    // Unlike the text fields, valueChanged is also sent when code moves the slider.
    connect(u.houkouSlider, &QSlider::valueChanged, this, &Dialog::setSliderValue);
    connect(u.registKeyButton, &QPushButton::clicked, this, &Dialog::registKeyButtonClick);
    connect(u.deleteKeyButton, &QPushButton::clicked, this, &Dialog::deleteKeyButtonClick);
}

QString Dialog::configPath() const { return m_saveDir + QStringLiteral("/config.ini"); }

QString Dialog::keyConfigPath() const { return m_saveDir + QStringLiteral("/key.cfg"); }

// "config.ini" first, then "key.cfg"; a file that cannot be written keeps the
// dialog open with everything the user changed.
void Dialog::saveButtonClick() {
    if (writeSettings()) accept();
}

void Dialog::cancelButtonClick() { reject(); }

void Dialog::defaultButtonClick() {
    QMessageBox box(QMessageBox::Warning, QString(), QStringLiteral("デフォルト設定に戻しますか？"),
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    // Any answer but Yes, Escape included, leaves everything as it is.
    if (box.exec() != QMessageBox::Yes) return;
    setDefaultConfig();
    loadJoypadConfig();
    loadDefaultKeys();
    loadKeyConfig();
    m_registModel->clear();
}

// The event's timer id is not looked at, so a second timer on this dialog would run the controller
// test too.
void Dialog::timerEvent(QTimerEvent* event) {
    (void)event;
    runJoypadTest();
}

// Runs each time the window is shown, so fitWindow has to bear being called again.
void Dialog::showEvent(QShowEvent* event) {
    m_ui->fitWindow(this);
    QDialog::showEvent(event);
}

void Dialog::report(QMessageBox::Icon icon, const QString& title, const QString& text) const {
    QMessageBox box(icon, title, text, QMessageBox::Ok);
    // Waits for the user but keeps events running, so timer ticks still arrive while the message
    // is open.
    box.exec();
}

}  // namespace config
