// The accessibility reader: the small process the program reads other applications' accessibility in.
// libatspi runs here alone, on this process's GLib default context, turned by a plain GLib loop as
// established accessibility clients do; the program's own process leaves GLib to the desktop. It
// answers the program's questions one at a time over the socket the program handed it, and ends with
// the program.
//   vontel-accessibility-reader --parent <program's process id>   (started by the program only)
// GLib's headers use "signals" as a name, which Qt defines as a keyword: they come first.
#include <glib-unix.h>
#include <glib.h>

#include "capture/AccessibilityQuestions.h"
#include "platform/atspi/AtspiAccessibility.h"
#include "platform/reader/ReaderMessages.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using vontel::platform::readermessages::kReaderSocket;

// Reads one question, answers it, and goes back to the loop, which meanwhile hears the applications'
// focus events.
gboolean answerQuestion(gint socket, GIOCondition, gpointer data) {
    auto* answerer = static_cast<vontel::AccessibilityAnswerer*>(data);
    const std::optional<QByteArray> question = vontel::platform::readermessages::read(socket);
    // The program has gone, or speaks no more: nothing here is worth tidying.
    if (!question)
        ::_exit(EXIT_SUCCESS);
    const QByteArray answer = answerer->answer(*question);
    namespace messages = vontel::platform::readermessages;
    if (!messages::write(socket, messages::stamped(answer, std::chrono::steady_clock::now())))
        ::_exit(EXIT_SUCCESS);
    return G_SOURCE_CONTINUE;
}

bool isSocket(int descriptor) {
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 && S_ISSOCK(status.st_mode);
}

} // namespace

int main(int argc, char** argv) {
    qint64 parent = 0;
    if (argc == 3 && std::strcmp(argv[1], "--parent") == 0)
        parent = std::strtoll(argv[2], nullptr, 10);
    if (parent <= 0 || !isSocket(kReaderSocket)) {
        std::fputs("vontel-accessibility-reader: started by Vontel only\n", stderr);
        return EXIT_FAILURE;
    }
    // Ends with the program, even one that is killed; if it has gone already, at once.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        return EXIT_SUCCESS;
    // Nothing the program held but the socket: the program is the only peer.
    ::close_range(kReaderSocket + 1, ~0U, 0);
    std::signal(SIGPIPE, SIG_IGN);

    vontel::platform::AtspiAccessibility accessibility(parent);
    vontel::AccessibilityAnswerer answerer(accessibility);
    // Follows where the focus goes from the start, when accessibility is on.
    accessibility.isTrusted();
    g_unix_fd_add(kReaderSocket, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), answerQuestion, &answerer);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(loop);
    return EXIT_SUCCESS;
}
