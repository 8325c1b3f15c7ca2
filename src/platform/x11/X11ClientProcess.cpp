#include "X11ClientProcess.h"

#include "platform/x11/X11Connection.h"

#include <xcb/res.h>

#include <cstdlib>
#include <memory>

#include <unistd.h>

namespace vontel::platform {

X11ClientProcess::X11ClientProcess(xcb_connection_t* connection) : m_connection(connection) {
    if (!m_connection || xcb_connection_has_error(m_connection))
        return;
    // A request of a missing extension would close the connection.
    const xcb_query_extension_reply_t* res = xcb_get_extension_data(m_connection, &xcb_res_id);
    m_hasExtension = res && res->present;
}

std::optional<qint64> X11ClientProcess::serverProcessId(xcb_window_t window) {
    if (!m_hasExtension || window == XCB_WINDOW_NONE)
        return std::nullopt;
    // The server finds the client by the id's client bits: any id of a client names it.
    const xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    // An error taken here does not wait in the connection's queue of events, which nobody may read.
    xcb_generic_error_t* error = nullptr;
    XcbReply<xcb_res_query_client_ids_reply_t> reply(
        xcb_res_query_client_ids_reply(m_connection, xcb_res_query_client_ids(m_connection, 1, &spec), &error));
    std::free(error);
    if (!reply)
        return std::nullopt;
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem; xcb_res_client_id_value_next(&it)) {
        if (!(it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) || it.data->length != sizeof(uint32_t))
            continue;
        const uint32_t pid = *xcb_res_client_id_value_value(it.data);
        if (pid > 0)
            return qint64(pid);
    }
    return std::nullopt;
}

std::optional<qint64> X11ClientProcess::processId(xcb_window_t window) {
    if (!numbersAsWeDo())
        return std::nullopt;
    return serverProcessId(window);
}

bool X11ClientProcess::numbersAsWeDo() {
    if (!m_numbersAsWeDo) {
        // Our own connection, as the server sees it.
        const auto ours = serverProcessId(xcb_get_setup(m_connection)->resource_id_base);
        m_numbersAsWeDo = ours == qint64(::getpid());
    }
    return *m_numbersAsWeDo;
}

bool X11ClientProcess::sameApplication(xcb_window_t a, xcb_window_t b) {
    if (a == XCB_WINDOW_NONE || b == XCB_WINDOW_NONE)
        return false;
    // The server hands each client one block of resource ids; the bits above the mask name the client.
    const uint32_t mask = xcb_get_setup(m_connection)->resource_id_mask;
    if ((a & ~mask) == (b & ~mask))
        return true;
    const auto first = serverProcessId(a);
    return first && first == serverProcessId(b);
}

} // namespace vontel::platform
