/**
 * A gate that a fake service holds its replies at. The handler calls `pass()`; the test waits for
 * `arrived()` to know the request really is in flight (rather than guessing with a delay), then
 * calls `open()` to let every held reply go out.
 */
export function replyGate() {
  let open!: () => void
  const opened = new Promise<void>((resolve) => (open = resolve))
  let arrivals = 0
  const waiters: { count: number; resolve: () => void }[] = []

  function notify() {
    for (const waiter of waiters.filter((entry) => arrivals >= entry.count)) {
      waiters.splice(waiters.indexOf(waiter), 1)
      waiter.resolve()
    }
  }

  return {
    open,
    opened,
    /** Called by the handler: counts the request, then holds it until the gate opens. */
    async pass(): Promise<void> {
      arrivals += 1
      notify()
      await opened
    },
    /** Resolves once `count` requests have reached the handler. */
    arrived(count = 1): Promise<void> {
      return new Promise((resolve) => {
        waiters.push({ count, resolve })
        notify()
      })
    },
  }
}
