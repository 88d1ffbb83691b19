// Helpers for the window tests of the dialogs: a child widget found by its
// object name (a missing one ends the test program with its name), a mouse
// click on a named button, and a settings key read back raw, so a test sees
// exactly what a dialog wrote and whether it wrote the key at all.
#pragma once

#include <QAbstractButton>
#include <QString>
#include <QTest>
#include <QWidget>
#include <string>

#include "settings/settings_store.h"

namespace tn3::gui::testing {

// What Raw gives for a key the settings file does not hold.
inline const char* const kAbsent = "<absent>";

// The raw value of a key in the settings file, or kAbsent.
inline std::string Raw(const tn3::SettingsStore& s, const char* section, const char* key) {
    return s.GetProfileString(section, key, kAbsent);
}

template <class T>
T* Find(QWidget* w, const char* name) {
    T* child = w->findChild<T*>(QString::fromLatin1(name));
    if (!child)
        qFatal("no child %s", name);
    return child;
}

inline void Click(QWidget* w, const char* name) {
    QTest::mouseClick(Find<QAbstractButton>(w, name), Qt::LeftButton);
}

}  // namespace tn3::gui::testing
