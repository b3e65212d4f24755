/*
 * Builds the configuration dialog in code: a tab widget with a general, a keyboard and a joypad
 * page above a row of save, cancel and default buttons. setupUi runs the whole sequence: it
 * creates the frame, lets each tab method fill and add its page, sets the texts through
 * retranslateUi and finally sizes the window through fitWindow. The widget pointers are public
 * members that hold nothing usable until setupUi has run, and the widgets belong to their Qt
 * parents, not to DialogUi. No signals are connected and no combo items are added here. The small
 * helpers at the top keep naming, combo sizing and row layout the same on every page.
 */
#include "DialogUi.h"

namespace config {
namespace {

// The window the dialog was drawn for; it grows only where its texts need more.
constexpr int kBaseWidth = 640;
constexpr int kBaseHeight = 480;

// The parent passed to the constructor owns the widget and deletes it, so callers keep a plain
// pointer and must not delete it themselves. The object name is what Qt's findChild and style
// sheets match on.
template <class W>
W* make(QWidget* parent, const char* name) {
    W* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A combo as wide as its longest item, so that no choice is cut off.
QComboBox* combo(QWidget* parent, const char* name) {
    QComboBox* box = make<QComboBox>(parent, name);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Minimum makes the size hint a lower bound: a layout may stretch the box but may not squeeze
    // it below its widest item.
    box->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    return box;
}

// The mask D000 wants a first digit from 1 to 9 and allows up to three more, so the field takes 1
// to 9999 with no leading zero. Read-only stops typing by the user, while setText from code still
// works.
QLineEdit* sizeEdit(QWidget* parent, const char* name) {
    QLineEdit* edit = make<QLineEdit>(parent, name);
    edit->setInputMask(QStringLiteral("D000"));
    edit->setReadOnly(true);
    // Room for four digits and a little more, not the usual line's width.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    return edit;
}

// The layout is created without a parent, so the caller has to add it to another layout, which
// then owns it. The trailing stretch takes the spare width and keeps the widgets packed at the
// left at their own sizes.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets, bool stretch = true) {
    auto* layout = new QHBoxLayout();
    for (QWidget* w : widgets) layout->addWidget(w);
    if (stretch) layout->addStretch(1);
    return layout;
}

// The style may give a combo's text field a little less than the combo's own
// size hint allows for its widest item.
void widenForItems(QComboBox* box) {
    const QFontMetrics fm = box->fontMetrics();
    int widest = 0;
    // An empty combo leaves the widest text at 0, so the test below normally finds enough room and
    // the box keeps its size.
    for (int i = 0; i < box->count(); ++i) widest = std::max(widest, fm.horizontalAdvance(box->itemText(i)));
    QStyleOptionComboBox option;
    option.initFrom(box);
    // The style is asked about a box of the hinted size, not the present one, because the layout
    // may not have given the combo its real geometry yet.
    option.rect = QRect(QPoint(0, 0), box->sizeHint());
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    // Only the shortfall is added. With a hint 140 wide, a text field of 110 and a widest item of
    // 120, the minimum becomes 140 + 120 - 110 = 150. When the field is wide enough nothing is
    // set, so a minimum from an earlier call stays.
    if (field.width() < widest) box->setMinimumWidth(option.rect.width() + widest - field.width());
}

}  // namespace

// The order of the steps matters. The tab widget must exist before the tab methods add pages to
// it, every widget must exist before retranslateUi writes to it, and the texts must be in place
// before fitWindow measures them. It is meant to run once per dialog, since a second run would
// create all the widgets again and the dialog already has its layout.
void DialogUi::setupUi(QDialog* dialog) {
    dialog->setObjectName(QStringLiteral("Dialog"));
    dialog->setSizeGripEnabled(false);
    tabWidget = make<QTabWidget>(dialog, "tabWidget");
    saveButton = make<QPushButton>(dialog, "saveButton");
    cancelButton = make<QPushButton>(dialog, "cancelButton");
    defaultButton = make<QPushButton>(dialog, "defaultButton");
    auto* outer = new QVBoxLayout(dialog);
    // The margins are left, top, right, bottom: the tabs touch the left and top edges, and the
    // buttons keep 4 pixels from the right and bottom ones.
    outer->setContentsMargins(0, 0, 4, 4);
    outer->setSpacing(2);
    outer->addWidget(tabWidget, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);
    buttons->addWidget(defaultButton);
    outer->addLayout(buttons);

    // The order of these calls gives the tab positions: general 0, keyboard 1, joypad 2.
    setupGeneralTab();
    setupKeysTab();
    setupJoypadTab();

    retranslateUi(dialog);
    tabWidget->setCurrentIndex(0);
    // The combos are still empty at this point, so this fit covers the fixed texts only. Items
    // added later count only if fitWindow is called again after they are filled.
    fitWindow(dialog);
}

// The page starts without a parent, and addTab at the end hands it to the tab widget. The screen
// group fills the left side, the debug and text groups share a column on the right, and the folder
// group runs along the bottom.
void DialogUi::setupGeneralTab() {
    tab = new QWidget();
    tab->setObjectName(QStringLiteral("tab"));
    groupBox = make<QGroupBox>(tab, "groupBox");
    windowWinRadioButton = make<QRadioButton>(groupBox, "windowWinRadioButton");
    // The two radio buttons share groupBox as their parent, so Qt makes them exclusive: checking
    // one clears the other. Checking this one here means the pair never starts with neither
    // chosen.
    windowWinRadioButton->setChecked(true);
    windowFullRadioButton = make<QRadioButton>(groupBox, "windowFullRadioButton");
    label_5 = make<QLabel>(groupBox, "label_5");
    adapterComboBox = combo(groupBox, "adapterComboBox");
    label_4 = make<QLabel>(groupBox, "label_4");
    fullscreenSizeComboBox = combo(groupBox, "fullscreenSizeComboBox");
    vsyncCheckBox = make<QCheckBox>(groupBox, "vsyncCheckBox");
    disableScreenSaverCheckBox = make<QCheckBox>(groupBox, "disableScreenSaverCheckBox");
    label = make<QLabel>(groupBox, "label");
    windowSizeComboBox = combo(groupBox, "windowSizeComboBox");
    label_2 = make<QLabel>(groupBox, "label_2");
    winWidthEdit = sizeEdit(groupBox, "winWidthEdit");
    label_3 = make<QLabel>(groupBox, "label_3");
    winHeightEdit = sizeEdit(groupBox, "winHeightEdit");
    label_19 = make<QLabel>(groupBox, "label_19");
    fullScreenFitcomboBox = combo(groupBox, "fullScreenFitcomboBox");
    changeWindowCheckBox = make<QCheckBox>(groupBox, "changeWindowCheckBox");
    // The grid has a label column and a combo column. Rows that hold several widgets, or a combo
    // too wide for one column, span both.
    auto* screen = new QGridLayout(groupBox);
    screen->addLayout(row({windowWinRadioButton, windowFullRadioButton}), 0, 0, 1, 2);
    screen->addWidget(label_5, 1, 0, 1, 2);
    screen->addWidget(adapterComboBox, 2, 0, 1, 2);
    screen->addWidget(label_4, 3, 0);
    screen->addWidget(fullscreenSizeComboBox, 3, 1);
    screen->addLayout(row({vsyncCheckBox, disableScreenSaverCheckBox}), 4, 0, 1, 2);
    screen->addWidget(label, 5, 0);
    screen->addWidget(windowSizeComboBox, 5, 1);
    screen->addLayout(row({label_2, winWidthEdit, label_3, winHeightEdit, changeWindowCheckBox}), 6, 0, 1, 2);
    screen->addWidget(label_19, 7, 0);
    screen->addWidget(fullScreenFitcomboBox, 7, 1);
    // Row 8 holds nothing and takes all the spare height, which keeps the rows above it together
    // at the top.
    screen->setRowStretch(8, 1);

    groupBox_2 = make<QGroupBox>(tab, "groupBox_2");
    logCheckBox = make<QCheckBox>(groupBox_2, "logCheckBox");
    lowMemoryCheckBox = make<QCheckBox>(groupBox_2, "lowMemoryCheckBox");
    auto* debug = new QVBoxLayout(groupBox_2);
    debug->addWidget(logCheckBox);
    debug->addWidget(lowMemoryCheckBox);

    groupBox_4 = make<QGroupBox>(tab, "groupBox_4");
    label_13 = make<QLabel>(groupBox_4, "label_13");
    fontComboBox = combo(groupBox_4, "fontComboBox");
    readColorCheckBox = make<QCheckBox>(groupBox_4, "readColorCheckBox");
    fontColorLabel = make<QLabel>(groupBox_4, "fontColorLabel");
    // The sample label gets its own font, so it does not follow the dialog's. Kerning is off and
    // bitmap glyphs are preferred where the font has them.
    QFont sample(QStringLiteral("ＭＳ ゴシック"), 15, QFont::Bold);
    sample.setKerning(false);
    sample.setStyleStrategy(QFont::PreferBitmap);
    fontColorLabel->setFont(sample);
    colorToolButton = make<QToolButton>(groupBox_4, "colorToolButton");
    auto* text = new QVBoxLayout(groupBox_4);
    text->addWidget(label_13);
    text->addWidget(fontComboBox);
    text->addWidget(readColorCheckBox);
    text->addLayout(row({fontColorLabel, colorToolButton}));
    text->addStretch(1);

    groupBox_3 = make<QGroupBox>(tab, "groupBox_3");
    saveFolderEdit = make<QLineEdit>(groupBox_3, "saveFolderEdit");
    // A read-only line still lets the user select, scroll and copy the path, which a disabled one
    // would not.
    saveFolderEdit->setReadOnly(true);
    saveFolderButton = make<QPushButton>(groupBox_3, "saveFolderButton");
    captureFolderEdit = make<QLineEdit>(groupBox_3, "captureFolderEdit");
    captureFolderEdit->setReadOnly(true);
    captureFolderButton = make<QPushButton>(groupBox_3, "captureFolderButton");
    clearSaveButton = make<QPushButton>(groupBox_3, "clearSaveButton");
    clearSystemButton = make<QPushButton>(groupBox_3, "clearSystemButton");
    auto* folders = new QGridLayout(groupBox_3);
    folders->addWidget(saveFolderEdit, 0, 0);
    folders->addWidget(saveFolderButton, 0, 1);
    folders->addWidget(captureFolderEdit, 1, 0);
    folders->addWidget(captureFolderButton, 1, 1);
    folders->addLayout(row({clearSaveButton, clearSystemButton}), 2, 0, 1, 2);

    auto* right = new QVBoxLayout();
    right->addWidget(groupBox_2);
    // The stretch gives the spare height of the right column to the text group, so the debug group
    // stays as low as its two check boxes allow.
    right->addWidget(groupBox_4, 1);
    auto* top = new QHBoxLayout();
    top->addWidget(groupBox, 1);
    top->addLayout(right);
    auto* page = new QVBoxLayout(tab);
    page->addLayout(top, 1);
    page->addWidget(groupBox_3);
    // The title is empty because retranslateUi sets it, finding the page by its pointer.
    tabWidget->addTab(tab, QString());
}

// The list and the table get their models from Dialog: the action list on the left chooses whose
// bindings the table on the right shows. The widths are shared 1 to 2 in favour of the bindings.
void DialogUi::setupKeysTab() {
    tab_3 = new QWidget();
    tab_3->setObjectName(QStringLiteral("tab_3"));
    label_10 = make<QLabel>(tab_3, "label_10");
    actionListView = make<QListView>(tab_3, "actionListView");
    // The items of a QStringListModel are editable by default. Dialog finds an action by comparing
    // the text of the clicked item with its labels, so an edited item would no longer lead to its
    // action.
    actionListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    label_11 = make<QLabel>(tab_3, "label_11");
    registTableView = make<QTableView>(tab_3, "registTableView");
    // Dialog deletes one binding at a time and reads all four columns of the current row to
    // identify it, so the selection is one whole row.
    registTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    registTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    registTableView->setSortingEnabled(false);
    label_12 = make<QLabel>(tab_3, "label_12");
    // Dialog uses the index of the chosen item as an index into its list of key codes, so the
    // items must stay in the order in which it loads them.
    keyCodeComboBox = combo(tab_3, "keyCodeComboBox");
    ctrlCheckBox = make<QCheckBox>(tab_3, "ctrlCheckBox");
    altCheckBox = make<QCheckBox>(tab_3, "altCheckBox");
    shiftCheckBox = make<QCheckBox>(tab_3, "shiftCheckBox");
    registKeyButton = make<QPushButton>(tab_3, "registKeyButton");
    deleteKeyButton = make<QPushButton>(tab_3, "deleteKeyButton");
    auto* actions = new QVBoxLayout();
    actions->addWidget(label_10);
    actions->addWidget(actionListView, 1);
    auto* keys = new QVBoxLayout();
    keys->addWidget(label_11);
    keys->addWidget(registTableView, 1);
    keys->addLayout(row({label_12, keyCodeComboBox}));
    keys->addLayout(row({ctrlCheckBox, altCheckBox, shiftCheckBox}));
    keys->addLayout(row({registKeyButton, deleteKeyButton}));
    auto* page = new QHBoxLayout(tab_3);
    page->addLayout(actions, 1);
    page->addLayout(keys, 2);
    tabWidget->addTab(tab_3, QString());
}

void DialogUi::setupJoypadTab() {
    tab_2 = new QWidget();
    tab_2->setObjectName(QStringLiteral("tab_2"));
    label_6 = make<QLabel>(tab_2, "label_6");
    comboUpBox = combo(tab_2, "comboUpBox");
    comboLeftBox = combo(tab_2, "comboLeftBox");
    comboRightBox = combo(tab_2, "comboRightBox");
    comboDownBox = combo(tab_2, "comboDownBox");
    // The four direction combos form a cross: up in row 0 and down in row 2 share column 2, with
    // left and right in columns 1 and 3 of row 1 between them. The empty column 4 takes the spare
    // width.
    auto* pad = new QGridLayout();
    pad->addWidget(label_6, 0, 0);
    pad->addWidget(comboUpBox, 0, 2);
    pad->addWidget(comboLeftBox, 1, 1);
    pad->addWidget(comboRightBox, 1, 3);
    pad->addWidget(comboDownBox, 2, 2);
    pad->setColumnStretch(4, 1);

    auto* buttons = new QGridLayout();
    // The members are taken by reference because the lambda creates the widgets and stores them
    // there. A label goes to column c and its combo to c + 1, so the calls with c = 0 fill columns
    // 0 and 1, and those with c = 2 fill columns 2 and 3.
    auto pair = [&](QLabel*& label, const char* labelName, QComboBox*& box, const char* boxName, int r, int c) {
        label = make<QLabel>(tab_2, labelName);
        box = combo(tab_2, boxName);
        buttons->addWidget(label, r, c);
        buttons->addWidget(box, r, c + 1);
    };
    pair(label_7, "label_7", comboABox, "comboABox", 0, 0);
    pair(label_8, "label_8", comboBBox, "comboBBox", 1, 0);
    pair(label_9, "label_9", comboCBox, "comboCBox", 2, 0);
    pair(label_21, "label_21", comboDBox, "comboDBox", 3, 0);
    pair(label_14, "label_14", comboSkipBox, "comboSkipBox", 0, 2);
    pair(label_15, "label_15", comboKSkipBox, "comboKSkipBox", 1, 2);
    pair(label_16, "label_16", comboPageUpBox, "comboPageUpBox", 2, 2);
    pair(label_17, "label_17", comboPageDownBox, "comboPageDownBox", 3, 2);
    buttons->setColumnStretch(4, 1);

    label_18 = make<QLabel>(tab_2, "label_18");
    houkouSlider = make<QSlider>(tab_2, "houkouSlider");
    houkouSlider->setOrientation(Qt::Horizontal);
    houkouSlider->setRange(0, 2000);
    // The slider starts in the middle of its range of 0 to 2000.
    houkouSlider->setValue(1000);
    label_20 = make<QLabel>(tab_2, "label_20");
    testLabel = make<QLabel>(tab_2, "testLabel");
    // font() returns a copy, so the changes take effect only when it is set again below.
    QFont big = testLabel->font();
    big.setPointSize(24);
    big.setStyleStrategy(QFont::PreferAntialias);
    testLabel->setFont(big);
    testLabel->setFrameShape(QFrame::Box);
    testLabel->setLineWidth(3);
    auto* sensitivity = new QHBoxLayout();
    sensitivity->addWidget(label_18);
    sensitivity->addWidget(houkouSlider, 1);

    auto* page = new QVBoxLayout(tab_2);
    page->addLayout(pad);
    page->addLayout(buttons);
    page->addLayout(sensitivity);
    page->addWidget(label_20);
    page->addWidget(testLabel, 1);
    tabWidget->addTab(tab_2, QString());
}

void DialogUi::fitWindow(QDialog* dialog) {
    // The style's fonts and margins come with polishing; measured before it,
    // the texts would come out too narrow.
    dialog->ensurePolished();
    // findChildren searches the whole tree below the dialog, so combos on the pages not currently
    // shown are widened too and switching tabs needs no resize.
    for (QComboBox* box : dialog->findChildren<QComboBox*>()) widenForItems(box);
    // Layouts cache their size hints. Without dropping them and laying out again, the minimum size
    // read next could miss the widths just set.
    dialog->layout()->invalidate();
    dialog->layout()->activate();
    const QSize need = dialog->layout()->totalMinimumSize().expandedTo(dialog->minimumSizeHint());
    // expandedTo takes the larger value in each direction separately: a need of 700 x 450 gives a
    // window of 700 x 480.
    dialog->setFixedSize(need.expandedTo(QSize(kBaseWidth, kBaseHeight)));
}

// Sets every fixed text, the tab titles and the What's This help, and leaves the combo items
// alone. All widgets must exist and all pages must have been added. It also rewrites the width and
// height fields, so a later call would replace values loaded since.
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
    // Starting values of 800 x 600, which fit the mask set in sizeEdit.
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
    // The tab is looked up by its page, so the title stays with the right page even if the order
    // of the tabs changes.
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
