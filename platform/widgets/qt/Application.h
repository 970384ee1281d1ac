#pragma once

#include "platform/widgets/Application.h"

#include <QApplication>

#include <memory>

/// The application on Qt: the QApplication that the program runs on.
class TApplicationPeer {
public:
    explicit TApplicationPeer(const QString& translations);
    ~TApplicationPeer();

    QApplication& Qt() const { return *FQt; }

private:
    std::unique_ptr<QApplication> FQt;
};
