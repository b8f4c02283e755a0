// A running instance for the guard's tests: claims the folder it is given,
// says on its standard output what it became ("first", then "listening"
// once it answers later starts, "raised" on each request; "raised-elsewhere"
// or "unguarded" otherwise) and runs until killed.
#include "platform/core/InstanceGuard.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: orvane-instance-holder FOLDER\n");
        return 2;
    }
    InstanceGuard guard(app.arguments().at(1));
    switch (guard.claim()) {
    case InstanceGuard::Role::First: say("first"); break;
    case InstanceGuard::Role::Raised: say("raised-elsewhere"); return 0;
    case InstanceGuard::Role::Unguarded: say("unguarded"); return 1;
    }
    QObject::connect(&guard, &InstanceGuard::raiseRequested, &app, [] { say("raised"); });
    if (!guard.listen())
        return 1;
    say("listening");
    return app.exec();
}
