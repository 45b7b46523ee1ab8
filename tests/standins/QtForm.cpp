// qtform: a Qt program that knows nothing of the window layer, a form as a person fills it in: "Colour" names
// a combo box (Red, Green, Blue, Green chosen) and "Count" a spin box (50), both through their labels; a
// "Quit" button asks "Really quit now?" in a question box (Yes focused) and quits on Yes; below it "Find" names a
// combo box one types into. The focus starts in the first combo box. Each change of the combo boxes and the spin
// box is printed on a line of its own ("colour: Blue", "count: 51", "find: ab"), so that a test sees which keys
// reached them. Ends on SIGTERM or after 120 seconds.
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

void Print(const char* what, const QString& value) {
  std::printf("%s: %s\n", what, value.toUtf8().constData());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("Qt form");
  auto* layout = new QFormLayout(&window);
  auto* colour = new QComboBox(&window);
  colour->addItems({"Red", "Green", "Blue"});
  colour->setCurrentIndex(1);
  auto* count = new QSpinBox(&window);
  count->setRange(0, 100);
  count->setValue(50);
  auto* quit = new QPushButton("Quit", &window);
  auto* find = new QComboBox(&window);
  find->setEditable(true);
  find->addItems({"pears", "plums"});
  find->setCurrentText("");
  layout->addRow("Colour", colour);  // the form's labels are the fields' buddies
  layout->addRow("Count", count);
  layout->addRow(quit);
  layout->addRow("Find", find);
  QObject::connect(colour, &QComboBox::currentTextChanged, [](const QString& text) { Print("colour", text); });
  QObject::connect(find, &QComboBox::editTextChanged, [](const QString& text) { Print("find", text); });
  QObject::connect(count, &QSpinBox::textChanged, [](const QString& text) { Print("count", text); });
  QObject::connect(quit, &QPushButton::clicked, [&] {
    if (QMessageBox::question(&window, "Quit", "Really quit now?") == QMessageBox::Yes) app.quit();
  });
  window.show();
  window.activateWindow();
  colour->setFocus();
  QTimer::singleShot(120000, &app, &QApplication::quit);
  return app.exec();
}
