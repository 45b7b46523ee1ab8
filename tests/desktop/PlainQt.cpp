// plainqt: a Qt program that knows nothing of the window layer: an edit "Name" and a button "Send", the focus
// moving between them every 2 seconds. Ends on SIGTERM or after three minutes.
//   plainqt --still   titled "Plain Qt field": keeps the focus in "Name" and prints the field's text on a line
//                     of its own at every change ("text: ..."), so that a test sees which typed keys reached
//                     it; its button's long text takes seconds to say
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const bool still = argc > 1 && !std::strcmp(argv[1], "--still");
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(still ? "Plain Qt field" : "Plain Qt");
  auto* layout = new QVBoxLayout(&window);
  auto* label = new QLabel("Name", &window);
  auto* name = new QLineEdit(&window);
  name->setAccessibleName("Name");
  label->setBuddy(name);
  auto* send = new QPushButton(still ? "Send the parcel to the name written above, by the first post of the morning"
                                     : "Send",
                                &window);
  layout->addWidget(label);
  layout->addWidget(name);
  layout->addWidget(send);
  window.show();
  window.activateWindow();
  name->setFocus();
  QTimer moves;
  QObject::connect(&moves, &QTimer::timeout, [&] {
    if (name->hasFocus()) send->setFocus();
    else name->setFocus();
  });
  if (still) {
    QObject::connect(name, &QLineEdit::textChanged, [](const QString& text) {
      std::printf("text: %s\n", text.toUtf8().constData());
      std::fflush(stdout);
    });
  } else {
    moves.start(2000);
  }
  QTimer::singleShot(180000, &app, &QApplication::quit);
  return app.exec();
}
