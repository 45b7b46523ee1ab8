// qtviews: a Qt program that knows nothing of the window layer, its item views, value controls and standard dialogs
// as a person meets them. The window "Qt views" holds tabs: "Lists" (a list of fruits, several of which may be
// chosen, with a context menu of two items, Remove and Rename, and a list of toppings, Cheese, Olives and Onions,
// each checked or not, Olives alone at first), "Tree" (a tree of places with two columns, Name and Kind), "Table" (a
// table of three rows, columns Name and Size), "Values" (a combo box, an editable one, a spin box, a decimal spin
// box, a slider, a date field showing 2024-03-15, each named by its label), "Calendar" (a month's calendar on 15
// March 2024) and "Dialogs" (one button per standard dialog: Text..., Number..., Item..., Colour..., Font...,
// File..., Details..., Progress..., Nested...); a menu bar (File: Open, Save, Quit; Edit: Copy), a tool bar and a
// status bar ("Ready"). The first argument, if any, names the tab shown first (lists, tree, table, values,
// calendar, dialogs); the focus starts in its first control. Each answer of a dialog, each menu item run and each
// change of a view's current item is printed on a line of its own ("list: Pears", "text: abc", "menu: save",
// "list menu: Remove"), so that a test sees which keys reached it. Ends on SIGTERM or after 180 seconds.
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

void Print(const char* what, const QString& value) {
  std::printf("%s: %s\n", what, value.toUtf8().constData());
  std::fflush(stdout);
}

QWidget* ListsTab() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* list = new QListWidget;
  list->setAccessibleName("Fruits");
  list->addItems({"Apples", "Bananas", "Cherries", "Dates", "Pears", "Plums"});
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setCurrentRow(0);
  QObject::connect(list, &QListWidget::currentTextChanged, [](const QString& text) { Print("list", text); });
  list->setContextMenuPolicy(Qt::ActionsContextMenu);
  for (const char* name : {"Remove", "Rename"}) {
    auto* action = new QAction(name, list);
    QObject::connect(action, &QAction::triggered, [name] { Print("list menu", name); });
    list->addAction(action);
  }
  auto* toppings = new QListWidget;
  toppings->setAccessibleName("Toppings");
  for (const char* name : {"Cheese", "Olives", "Onions"}) {
    auto* item = new QListWidgetItem(name, toppings);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(std::strcmp(name, "Olives") ? Qt::Unchecked : Qt::Checked);
  }
  toppings->setCurrentRow(0);
  QObject::connect(toppings, &QListWidget::itemChanged, [](QListWidgetItem* item) {
    Print("topping", item->text() + (item->checkState() == Qt::Checked ? " on" : " off"));
  });
  layout->addWidget(list);
  layout->addWidget(toppings);
  return page;
}

QWidget* TreeTab() {
  auto* tree = new QTreeWidget;
  tree->setAccessibleName("Places");
  tree->setHeaderLabels({"Name", "Kind"});
  auto* europe = new QTreeWidgetItem(tree, {"Europe", "Continent"});
  new QTreeWidgetItem(europe, {"France", "Country"});
  new QTreeWidgetItem(europe, {"Spain", "Country"});
  auto* asia = new QTreeWidgetItem(tree, {"Asia", "Continent"});
  new QTreeWidgetItem(asia, {"Japan", "Country"});
  tree->setCurrentItem(europe);
  QObject::connect(tree, &QTreeWidget::currentItemChanged, [](QTreeWidgetItem* item) {
    if (item) Print("tree", item->text(0));
  });
  return tree;
}

QWidget* TableTab() {
  auto* table = new QTableWidget(3, 2);
  table->setAccessibleName("Sizes");
  table->setHorizontalHeaderLabels({"Name", "Size"});
  const char* rows[][2] = {{"alpha", "1"}, {"beta", "2"}, {"gamma", "3"}};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 2; ++column) table->setItem(row, column, new QTableWidgetItem(rows[row][column]));
  }
  table->setCurrentCell(0, 0);
  QObject::connect(table, &QTableWidget::currentCellChanged, [table](int row, int column) {
    if (auto* item = table->item(row, column)) Print("table", item->text());
  });
  return table;
}

QWidget* ValuesTab() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  auto* colour = new QComboBox;
  colour->addItems({"Red", "Green", "Blue"});
  auto* town = new QComboBox;
  town->setEditable(true);
  town->addItems({"Oslo", "Rome"});
  auto* count = new QSpinBox;
  count->setRange(0, 100);
  count->setValue(5);
  auto* price = new QDoubleSpinBox;
  price->setRange(0, 100);
  price->setValue(2.5);
  auto* volume = new QSlider(Qt::Horizontal);
  volume->setRange(0, 100);
  volume->setValue(30);
  form->addRow("Colour", colour);
  form->addRow("Town", town);
  form->addRow("Count", count);
  form->addRow("Price", price);
  auto* date = new QDateEdit(QDate(2024, 3, 15));
  date->setDisplayFormat("yyyy-MM-dd");
  form->addRow("Volume", volume);
  form->addRow("Date", date);
  QObject::connect(colour, &QComboBox::currentTextChanged, [](const QString& text) { Print("colour", text); });
  QObject::connect(town, &QComboBox::currentTextChanged, [](const QString& text) { Print("town", text); });
  QObject::connect(count, &QSpinBox::textChanged, [](const QString& text) { Print("count", text); });
  QObject::connect(price, &QDoubleSpinBox::textChanged, [](const QString& text) { Print("price", text); });
  QObject::connect(volume, &QSlider::valueChanged, [](int value) { Print("volume", QString::number(value)); });
  QObject::connect(date, &QDateEdit::dateChanged, [](QDate value) { Print("date", value.toString(Qt::ISODate)); });
  return page;
}

QWidget* CalendarTab() {
  auto* calendar = new QCalendarWidget;
  calendar->setSelectedDate(QDate(2024, 3, 15));
  QObject::connect(calendar, &QCalendarWidget::selectionChanged,
                   [calendar] { Print("calendar", calendar->selectedDate().toString(Qt::ISODate)); });
  return calendar;
}

QWidget* DialogsTab(QWidget* window) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto add = [&](const char* text, std::function<void()> open) {
    auto* button = new QPushButton(text);
    QObject::connect(button, &QPushButton::clicked, open);
    layout->addWidget(button);
  };
  add("Text...", [window] {
    bool ok = false;
    QString text = QInputDialog::getText(window, "Your name", "Name:", QLineEdit::Normal, "", &ok);
    Print("text", ok ? text : "cancelled");
  });
  add("Number...", [window] {
    bool ok = false;
    int number = QInputDialog::getInt(window, "How many", "Count:", 7, 0, 20, 1, &ok);
    Print("number", ok ? QString::number(number) : "cancelled");
  });
  add("Item...", [window] {
    bool ok = false;
    QString item = QInputDialog::getItem(window, "Pick one", "Season:", {"Spring", "Summer", "Autumn"}, 0, false, &ok);
    Print("item", ok ? item : "cancelled");
  });
  add("Colour...", [window] {
    QColor colour = QColorDialog::getColor(Qt::red, window, "Pick a colour");
    Print("colour", colour.isValid() ? colour.name() : "cancelled");
  });
  add("Font...", [window] {
    bool ok = false;
    QFont font = QFontDialog::getFont(&ok, window);
    Print("font", ok ? font.family() : "cancelled");
  });
  add("File...", [window] {
    QString file =
        QFileDialog::getOpenFileName(window, "Open a file", QString(), QString(), nullptr, QFileDialog::DontUseNativeDialog);
    Print("file", file.isEmpty() ? "cancelled" : file);
  });
  add("Details...", [window] {
    QMessageBox box(QMessageBox::Warning, "Copy failed", "The copy could not be made.", QMessageBox::Ok, window);
    box.setDetailedText("Disk full on drive two.");
    box.exec();
    Print("details", "closed");
  });
  add("Progress...", [window] {
    QProgressDialog progress("Copying files...", "Stop", 0, 100, window);
    progress.setWindowTitle("Copying");
    progress.setMinimumDuration(0);
    progress.setValue(40);
    progress.exec();
    Print("progress", progress.wasCanceled() ? "stopped" : "done");
  });
  add("Nested...", [window] {
    QDialog outer(window);
    outer.setWindowTitle("Outer");
    auto* inner = new QPushButton("Inner...", &outer);
    QObject::connect(inner, &QPushButton::clicked, &outer, [&outer] {
      QMessageBox::information(&outer, "Inner", "The inner box.");
      Print("inner", "closed");
    });
    (new QVBoxLayout(&outer))->addWidget(inner);
    outer.exec();
    Print("outer", "closed");
  });
  return page;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString first = argc > 1 ? QString::fromUtf8(argv[1]) : "lists";
  QMainWindow window;
  window.setWindowTitle("Qt views");
  auto* file = window.menuBar()->addMenu("&File");
  auto* open = file->addAction("&Open", [] { Print("menu", "open"); });
  file->addAction("&Save", [] { Print("menu", "save"); });
  file->addAction("&Quit", &app, &QApplication::quit);
  window.menuBar()->addMenu("&Edit")->addAction("&Copy", [] { Print("menu", "copy"); });
  window.addToolBar("Tools")->addAction(open);
  window.statusBar()->showMessage("Ready");
  auto* tabs = new QTabWidget;
  tabs->addTab(ListsTab(), "Lists");
  tabs->addTab(TreeTab(), "Tree");
  tabs->addTab(TableTab(), "Table");
  tabs->addTab(ValuesTab(), "Values");
  tabs->addTab(CalendarTab(), "Calendar");
  tabs->addTab(DialogsTab(&window), "Dialogs");
  window.setCentralWidget(tabs);
  const QStringList names{"lists", "tree", "table", "values", "calendar", "dialogs"};
  tabs->setCurrentIndex(std::max<int>(0, static_cast<int>(names.indexOf(first))));
  window.resize(600, 400);
  window.show();
  window.activateWindow();
  // The page's first control that the Tab key reaches.
  QWidget* page = tabs->currentWidget();
  QWidget* focus = page;
  while (!(focus->focusPolicy() & Qt::TabFocus) && focus->nextInFocusChain() != page) focus = focus->nextInFocusChain();
  focus->setFocus();
  QTimer::singleShot(180000, &app, &QApplication::quit);
  return app.exec();
}
