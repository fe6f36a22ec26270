import { onBeforeUnmount, ref } from 'vue'

export const POLL_INTERVAL_MS = 3000
/** The timer ends itself on this tick: one check at once plus 99 more, about five minutes. */
export const POLL_TICK_LIMIT = 100

/** Runs `check` at once and then every three seconds until stopped or the tick limit. */
export function useVerificationPolling(check: () => Promise<void>) {
  const polling = ref(false)
  let timer: ReturnType<typeof setInterval> | undefined
  let ticks = 0

  function stop(): void {
    if (timer !== undefined) clearInterval(timer)
    timer = undefined
    polling.value = false
  }

  function runCheck(): void {
    // A failed check is ignored; the next tick asks again.
    check().catch(() => undefined)
  }

  function start(): void {
    stop()
    ticks = 0
    polling.value = true
    runCheck()
    timer = setInterval(() => {
      ticks += 1
      if (ticks >= POLL_TICK_LIMIT) {
        stop()
        return
      }
      runCheck()
    }, POLL_INTERVAL_MS)
  }

  onBeforeUnmount(stop)
  return { polling, start, stop }
}
