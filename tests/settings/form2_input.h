#pragma once
// Simulated mouse and keyboard input for the setup dialog's tests, and a way
// to act on the dialog while its modal loop runs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "settings/form2.h"

namespace form2_input {

inline void Mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}

inline void Click(QWidget* w, Qt::MouseButton button = Qt::LeftButton) {
  Mouse(w, QEvent::MouseButtonPress, button);
  Mouse(w, QEvent::MouseButtonRelease, button);
}

inline void DoubleClick(QWidget* w) {
  Click(w);
  Mouse(w, QEvent::MouseButtonDblClick, Qt::LeftButton);
  Mouse(w, QEvent::MouseButtonRelease, Qt::LeftButton);
}

// One key pressed and released; `text` is the character it types, if any.
inline void Key(QWidget* w, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &release);
}

inline int KeyFor(QChar c) {
  if (c == u'\b') return Qt::Key_Backspace;
  if (c == u'\r') return Qt::Key_Return;
  if (c.isLetter()) return Qt::Key_A + (c.toUpper().unicode() - u'A');
  return c.unicode();  // digits and punctuation share their Latin-1 codes
}

inline void Type(QWidget* w, const QString& text) {
  for (QChar c : text) Key(w, KeyFor(c), QString(c));
}

// The arrow buttons of an up-down: up first.
inline QToolButton* Arrow(TUpDown* upDown, bool up) {
  const auto arrows = upDown->findChildren<QToolButton*>();
  return arrows.at(up ? 0 : 1);
}

}  // namespace form2_input
