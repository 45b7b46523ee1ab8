// The process of the X client that made a window, as the X server knows it from the client's connection (the
// X-Resource extension). Never a property the window sets for itself: any window may claim any process there.
// Callers link xcb and xcb-res.
#pragma once

#include <sys/types.h>
#include <xcb/res.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace zelora::x11 {

// Asks the server for the version of X-Resource that knows client processes; once per connection, before
// WindowOwner.
inline void UseClientProcesses(xcb_connection_t* c) {
  free(xcb_res_query_version_reply(c, xcb_res_query_version(c, 1, 2), nullptr));
}

// 0 for no window, a client of another machine, or a server without the extension.
inline pid_t WindowOwner(xcb_connection_t* c, xcb_window_t window) {
  if (!c || window == XCB_NONE) return 0;
  const xcb_res_client_id_spec_t owner{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
  xcb_res_query_client_ids_reply_t* ids =
      xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &owner), nullptr);
  if (!ids) return 0;
  pid_t pid = 0;
  for (xcb_res_client_id_value_iterator_t it = xcb_res_query_client_ids_ids_iterator(ids); it.rem;
       xcb_res_client_id_value_next(&it)) {
    // Each answer names the client and the kind of its id, then the id's length in bytes: a process is one word.
    const auto& [client, bytes] = *it.data;
    if ((client.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && bytes == sizeof(uint32_t))
      pid = static_cast<pid_t>(*xcb_res_client_id_value_value(it.data));
  }
  free(ids);
  return pid;
}

}  // namespace zelora::x11
