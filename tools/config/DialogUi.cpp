#include "DialogUi.h"

namespace config {
namespace {

template <class W>
W* place(QWidget* parent, const char* name, int x, int y, int w, int h) {
    W* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

QLineEdit* sizeEdit(QWidget* parent, const char* name, int x, int y) {
    QLineEdit* edit = place<QLineEdit>(parent, name, x, y, 60, 22);
    edit->setInputMask(QStringLiteral("D000"));
    edit->setReadOnly(true);
    return edit;
}

}  // namespace

void DialogUi::setupUi(QDialog* dialog) {
    dialog->setObjectName(QStringLiteral("Dialog"));
    dialog->setMinimumSize(640, 480);
    dialog->setMaximumSize(640, 480);
    dialog->setBaseSize(640, 480);
    dialog->resize(640, 480);
    dialog->setSizeGripEnabled(false);
    // The places below are made for the 9-point dialog font of the desktops
    // the tool was first drawn for.
    QFont font = dialog->font();
    font.setPointSize(9);
    dialog->setFont(font);

    tabWidget = place<QTabWidget>(dialog, "tabWidget", 0, 0, 640, 450);
    saveButton = place<QPushButton>(dialog, "saveButton", 300, 452, 110, 26);
    cancelButton = place<QPushButton>(dialog, "cancelButton", 414, 452, 100, 26);
    defaultButton = place<QPushButton>(dialog, "defaultButton", 518, 452, 118, 26);

    tab = new QWidget();
    tab->setObjectName(QStringLiteral("tab"));
    groupBox = place<QGroupBox>(tab, "groupBox", 5, 3, 395, 262);
    windowWinRadioButton = place<QRadioButton>(groupBox, "windowWinRadioButton", 10, 20, 150, 20);
    windowWinRadioButton->setChecked(true);
    windowFullRadioButton = place<QRadioButton>(groupBox, "windowFullRadioButton", 165, 20, 220, 20);
    label_5 = place<QLabel>(groupBox, "label_5", 10, 44, 370, 18);
    adapterComboBox = place<QComboBox>(groupBox, "adapterComboBox", 10, 62, 375, 24);
    label_4 = place<QLabel>(groupBox, "label_4", 10, 94, 175, 18);
    fullscreenSizeComboBox = place<QComboBox>(groupBox, "fullscreenSizeComboBox", 190, 91, 195, 24);
    vsyncCheckBox = place<QCheckBox>(groupBox, "vsyncCheckBox", 10, 120, 140, 20);
    disableScreenSaverCheckBox = place<QCheckBox>(groupBox, "disableScreenSaverCheckBox", 155, 120, 235, 20);
    label = place<QLabel>(groupBox, "label", 10, 149, 200, 18);
    windowSizeComboBox = place<QComboBox>(groupBox, "windowSizeComboBox", 215, 146, 170, 24);
    label_2 = place<QLabel>(groupBox, "label_2", 10, 179, 25, 18);
    winWidthEdit = sizeEdit(groupBox, "winWidthEdit", 35, 177);
    label_3 = place<QLabel>(groupBox, "label_3", 110, 179, 35, 18);
    winHeightEdit = sizeEdit(groupBox, "winHeightEdit", 145, 177);
    label_19 = place<QLabel>(groupBox, "label_19", 10, 209, 175, 18);
    fullScreenFitcomboBox = place<QComboBox>(groupBox, "fullScreenFitcomboBox", 190, 206, 195, 24);
    changeWindowCheckBox = place<QCheckBox>(groupBox, "changeWindowCheckBox", 10, 236, 250, 20);

    groupBox_2 = place<QGroupBox>(tab, "groupBox_2", 405, 3, 225, 72);
    logCheckBox = place<QCheckBox>(groupBox_2, "logCheckBox", 10, 22, 205, 20);
    lowMemoryCheckBox = place<QCheckBox>(groupBox_2, "lowMemoryCheckBox", 10, 46, 205, 20);

    groupBox_4 = place<QGroupBox>(tab, "groupBox_4", 405, 80, 225, 185);
    label_13 = place<QLabel>(groupBox_4, "label_13", 10, 24, 100, 18);
    fontComboBox = place<QComboBox>(groupBox_4, "fontComboBox", 10, 44, 205, 24);
    readColorCheckBox = place<QCheckBox>(groupBox_4, "readColorCheckBox", 10, 78, 205, 20);
    fontColorLabel = place<QLabel>(groupBox_4, "fontColorLabel", 10, 108, 150, 60);
    QFont sample(QStringLiteral("ＭＳ ゴシック"), 15, QFont::Bold);
    sample.setKerning(false);
    sample.setStyleStrategy(QFont::PreferBitmap);
    fontColorLabel->setFont(sample);
    colorToolButton = place<QToolButton>(groupBox_4, "colorToolButton", 170, 124, 40, 26);

    groupBox_3 = place<QGroupBox>(tab, "groupBox_3", 5, 270, 625, 148);
    saveFolderEdit = place<QLineEdit>(groupBox_3, "saveFolderEdit", 10, 24, 430, 24);
    saveFolderEdit->setReadOnly(true);
    saveFolderButton = place<QPushButton>(groupBox_3, "saveFolderButton", 448, 23, 167, 26);
    captureFolderEdit = place<QLineEdit>(groupBox_3, "captureFolderEdit", 10, 56, 430, 24);
    captureFolderEdit->setReadOnly(true);
    captureFolderButton = place<QPushButton>(groupBox_3, "captureFolderButton", 448, 55, 167, 26);
    clearSaveButton = place<QPushButton>(groupBox_3, "clearSaveButton", 10, 100, 210, 28);
    clearSystemButton = place<QPushButton>(groupBox_3, "clearSystemButton", 230, 100, 210, 28);
    tabWidget->addTab(tab, QString());

    tab_3 = new QWidget();
    tab_3->setObjectName(QStringLiteral("tab_3"));
    label_10 = place<QLabel>(tab_3, "label_10", 10, 8, 200, 18);
    actionListView = place<QListView>(tab_3, "actionListView", 10, 28, 210, 385);
    actionListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    label_11 = place<QLabel>(tab_3, "label_11", 235, 8, 200, 18);
    registTableView = place<QTableView>(tab_3, "registTableView", 235, 28, 390, 270);
    registTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    registTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    registTableView->setSortingEnabled(false);
    label_12 = place<QLabel>(tab_3, "label_12", 235, 315, 40, 18);
    keyCodeComboBox = place<QComboBox>(tab_3, "keyCodeComboBox", 280, 312, 200, 24);
    ctrlCheckBox = place<QCheckBox>(tab_3, "ctrlCheckBox", 280, 344, 60, 20);
    altCheckBox = place<QCheckBox>(tab_3, "altCheckBox", 345, 344, 60, 20);
    shiftCheckBox = place<QCheckBox>(tab_3, "shiftCheckBox", 410, 344, 70, 20);
    registKeyButton = place<QPushButton>(tab_3, "registKeyButton", 280, 378, 95, 28);
    deleteKeyButton = place<QPushButton>(tab_3, "deleteKeyButton", 385, 378, 95, 28);
    tabWidget->addTab(tab_3, QString());

    tab_2 = new QWidget();
    tab_2->setObjectName(QStringLiteral("tab_2"));
    label_6 = place<QLabel>(tab_2, "label_6", 10, 14, 100, 18);
    comboUpBox = place<QComboBox>(tab_2, "comboUpBox", 215, 10, 190, 24);
    comboLeftBox = place<QComboBox>(tab_2, "comboLeftBox", 20, 40, 190, 24);
    comboRightBox = place<QComboBox>(tab_2, "comboRightBox", 410, 40, 190, 24);
    comboDownBox = place<QComboBox>(tab_2, "comboDownBox", 215, 70, 190, 24);
    const int left = 10, right = 320, top = 110, step = 30;
    auto row = [&](QLabel*& label, const char* labelName, QComboBox*& combo, const char* comboName, int x, int i) {
        label = place<QLabel>(tab_2, labelName, x, top + i * step + 4, 100, 18);
        combo = place<QComboBox>(tab_2, comboName, x + 105, top + i * step, 190, 24);
    };
    row(label_7, "label_7", comboABox, "comboABox", left, 0);
    row(label_8, "label_8", comboBBox, "comboBBox", left, 1);
    row(label_9, "label_9", comboCBox, "comboCBox", left, 2);
    row(label_21, "label_21", comboDBox, "comboDBox", left, 3);
    row(label_14, "label_14", comboSkipBox, "comboSkipBox", right, 0);
    row(label_15, "label_15", comboKSkipBox, "comboKSkipBox", right, 1);
    row(label_16, "label_16", comboPageUpBox, "comboPageUpBox", right, 2);
    row(label_17, "label_17", comboPageDownBox, "comboPageDownBox", right, 3);
    label_18 = place<QLabel>(tab_2, "label_18", 10, 243, 180, 18);
    houkouSlider = place<QSlider>(tab_2, "houkouSlider", 195, 240, 400, 24);
    houkouSlider->setOrientation(Qt::Horizontal);
    houkouSlider->setRange(0, 2000);
    houkouSlider->setValue(1000);
    label_20 = place<QLabel>(tab_2, "label_20", 10, 285, 200, 18);
    testLabel = place<QLabel>(tab_2, "testLabel", 10, 308, 615, 100);
    QFont big = testLabel->font();
    big.setPointSize(24);
    big.setStyleStrategy(QFont::PreferAntialias);
    testLabel->setFont(big);
    testLabel->setFrameShape(QFrame::Box);
    testLabel->setLineWidth(3);
    tabWidget->addTab(tab_2, QString());

    retranslateUi(dialog);
    tabWidget->setCurrentIndex(0);
}

void DialogUi::retranslateUi(QDialog* dialog) {
    dialog->setWindowTitle(QStringLiteral("コンフィグツール"));
    saveButton->setText(QStringLiteral("保存して終了"));
    cancelButton->setText(QStringLiteral("キャンセル"));
    defaultButton->setText(QStringLiteral("デフォルトに戻す"));

    groupBox->setTitle(QStringLiteral("画面モード"));
    windowWinRadioButton->setText(QStringLiteral("ウィンドウモード"));
    windowWinRadioButton->setWhatsThis(QStringLiteral("ゲームをウィンドウモードで起動します"));
    windowFullRadioButton->setText(QStringLiteral("フルスクリーンモード"));
    windowFullRadioButton->setWhatsThis(QStringLiteral("ゲームをフルスクリーンモードで起動します"));
    label_5->setText(QStringLiteral("フルスクリーン時に使用するディスプレイ"));
    adapterComboBox->setWhatsThis(
        QStringLiteral("マルチディスプレイのフルスクリーンモードでどのディスプレイを使用するかを設定します"));
    label_4->setText(QStringLiteral("フルスクリーン画面サイズ"));
    fullscreenSizeComboBox->setWhatsThis(QStringLiteral("フルスクリーン時の画面サイズを設定します"));
    vsyncCheckBox->setText(QStringLiteral("V-Syncを待つ"));
    vsyncCheckBox->setWhatsThis(QStringLiteral("V-Syncを待つことで画面がなめらかに表示されます"));
    disableScreenSaverCheckBox->setText(QStringLiteral("スクリーンセーバーを抑制する"));
    label->setText(QStringLiteral("ウィンドウ時のウィンドウサイズ"));
    windowSizeComboBox->setWhatsThis(QStringLiteral("ウィンドウモードでの縦横サイズを設定します"));
    label_2->setText(QStringLiteral("幅"));
    winWidthEdit->setText(QStringLiteral("800"));
    winWidthEdit->setWhatsThis(QStringLiteral("カスタム設定の時のウィンドウ幅を設定します"));
    label_3->setText(QStringLiteral("高さ"));
    winHeightEdit->setText(QStringLiteral("600"));
    winHeightEdit->setWhatsThis(QStringLiteral("カスタム設定の時のウィンドウ高さを設定します"));
    label_19->setText(QStringLiteral("フルスクリーンでの表示方法"));
    fullScreenFitcomboBox->setWhatsThis(QStringLiteral("フルスクリーンモードでの表示の仕方を変更します"));
    changeWindowCheckBox->setText(QStringLiteral("サイズ可変ウィンドウにする"));
    groupBox_2->setTitle(QStringLiteral("デバッグ用"));
    logCheckBox->setText(QStringLiteral("ログファイルを出力する"));
    lowMemoryCheckBox->setText(QStringLiteral("低メモリーモード"));
    groupBox_3->setTitle(QStringLiteral("フォルダ"));
    saveFolderButton->setText(QStringLiteral("セーブフォルダを開く"));
    captureFolderButton->setText(QStringLiteral("キャプチャフォルダを開く"));
    clearSaveButton->setText(QStringLiteral("セーブデータをクリアする"));
    clearSystemButton->setText(QStringLiteral("システムデータをクリアする"));
    groupBox_4->setTitle(QStringLiteral("テキスト"));
    label_13->setText(QStringLiteral("フォント"));
    readColorCheckBox->setText(QStringLiteral("既読テキストの色を変更"));
    fontColorLabel->setText(QStringLiteral("あいうえお"));
    colorToolButton->setText(QStringLiteral("..."));
    tabWidget->setTabText(tabWidget->indexOf(tab), QStringLiteral("全般"));

    label_10->setText(QStringLiteral("アクション"));
    label_11->setText(QStringLiteral("登録済一覧"));
    label_12->setText(QStringLiteral("キー"));
    ctrlCheckBox->setText(QStringLiteral("Ctrl"));
    altCheckBox->setText(QStringLiteral("Alt"));
    shiftCheckBox->setText(QStringLiteral("Shift"));
    registKeyButton->setText(QStringLiteral("登録"));
    deleteKeyButton->setText(QStringLiteral("削除"));
    tabWidget->setTabText(tabWidget->indexOf(tab_3), QStringLiteral("キーコンフィグ"));

    label_6->setText(QStringLiteral("方向キー"));
    label_7->setText(QStringLiteral("Ａボタン"));
    label_8->setText(QStringLiteral("Ｂボタン"));
    label_9->setText(QStringLiteral("Ｃボタン"));
    label_21->setText(QStringLiteral("Ｄボタン"));
    label_14->setText(QStringLiteral("スキップ"));
    label_15->setText(QStringLiteral("既読スキップ"));
    label_16->setText(QStringLiteral("ページ上"));
    label_17->setText(QStringLiteral("ページ下"));
    label_18->setText(QStringLiteral("アナログスティック感度"));
    label_20->setText(QStringLiteral("ジョイパッド入力テスト"));
    testLabel->setText(QStringLiteral("入力テスト"));
    tabWidget->setTabText(tabWidget->indexOf(tab_2), QStringLiteral("ジョイパッド"));
}

}  // namespace config
