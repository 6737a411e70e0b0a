// The program's common headers plus the test frameworks, for the test executables of the program.
#pragma once
#include "qt_widgets_pch.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
