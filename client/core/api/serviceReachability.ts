import { apiClient } from './apiClient'

/** How long a check of a service that may be gone waits before calling it unreachable. */
const PROBE_TIMEOUT_MS = 4000

/**
 * Whether the service answers. The browser's offline flag only says that the machine has no
 * network; the local service needs none, so when the browser reports itself offline the service
 * is asked directly. Any reply, even a refusal, means it answers; only a request that gets no
 * reply at all counts as offline.
 */
export async function serviceAnswers(
  browserOnline: () => boolean = () => typeof navigator === 'undefined' || navigator.onLine !== false,
  probe: () => Promise<unknown> = () => apiClient.get('/health', { timeout: PROBE_TIMEOUT_MS }),
): Promise<boolean> {
  if (browserOnline()) return true
  try {
    await probe()
    return true
  } catch (error) {
    return Boolean((error as { response?: unknown } | null)?.response)
  }
}
