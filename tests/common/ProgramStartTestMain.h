/** @file ProgramStartTestMain.h
 *  A test's main that starts the application as the program does (PreviewEngineStart around it),
 *  for tests that open the preview: its web engine needs what the program settles at start. */
#pragma once

#include "PreviewEngineStart.h"

#include <QApplication>
#include <QTest>

#define ZOR_TEST_MAIN_AS_PROGRAM(TestClass)                                                              \
    int main(int argc, char *argv[])                                                                     \
    {                                                                                                    \
        PreviewEngineStart previewEngine;                                                                \
        QApplication app(argc, argv);                                                                    \
        app.setAttribute(Qt::AA_Use96Dpi, true); /* as QTEST_MAIN does */                                \
        previewEngine.applicationCreated();                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                       \
        TestClass test;                                                                                  \
        return QTest::qExec(&test, argc, argv);                                                          \
    }
