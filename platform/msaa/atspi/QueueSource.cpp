// The bridge's main loop: the queue of its thread and the end of the application.
#include "QueueSource.h"

#include <glib-unix.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "win/user.h"

namespace zelora::msaa::atspi {
namespace {

struct QueueSource {
  GSource base;
  gpointer tag;  // the queue's descriptor among the source's
};

gboolean Prepare(GSource*, gint* timeout) {
  const int due = zelora::win::user::NextTimerDueMs();
  *timeout = due;  // -1: no timer, the descriptor alone wakes the loop
  return due == 0;
}

gboolean Check(GSource* source) {
  const auto* queue = reinterpret_cast<QueueSource*>(source);
  return (g_source_query_unix_fd(source, queue->tag) & G_IO_IN) || zelora::win::user::NextTimerDueMs() == 0;
}

gboolean Dispatch(GSource*, GSourceFunc callback, gpointer data) {
  return callback ? callback(data) : G_SOURCE_REMOVE;
}

GSourceFuncs gQueueFuncs = {Prepare, Check, Dispatch, nullptr, nullptr, nullptr};

struct ProcessEnd {
  int fd;
  GSourceFunc ended;
  gpointer data;
};

}  // namespace

GSource* WatchQueue(GSourceFunc serve, gpointer data) {
  GSource* source = g_source_new(&gQueueFuncs, sizeof(QueueSource));
  reinterpret_cast<QueueSource*>(source)->tag =
      g_source_add_unix_fd(source, zelora::win::user::QueueWakeFd(), G_IO_IN);
  // The descriptor stays among those the loop polls while the queue is served (nothing in the bridge runs the
  // loop from within), instead of being taken out and put back around every turn, which wakes the loop once more.
  g_source_set_can_recurse(source, TRUE);
  g_source_set_callback(source, serve, data, nullptr);
  g_source_attach(source, nullptr);
  return source;
}

GSource* WatchProcessEnd(pid_t pid, GSourceFunc ended, gpointer data) {
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return nullptr;
  GSource* source = g_unix_fd_source_new(fd, G_IO_IN);
  auto* end = new ProcessEnd{fd, ended, data};
  g_source_set_callback(
      source,
      reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(+[](gint, GIOCondition, gpointer p) -> gboolean {
        const auto* e = static_cast<ProcessEnd*>(p);
        e->ended(e->data);
        return G_SOURCE_REMOVE;
      })),
      end, [](gpointer p) {
        auto* e = static_cast<ProcessEnd*>(p);
        close(e->fd);
        delete e;
      });
  g_source_attach(source, nullptr);
  return source;
}

}  // namespace zelora::msaa::atspi
