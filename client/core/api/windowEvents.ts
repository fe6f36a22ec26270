/** Plain window events raised by `apiClient`; listeners re-read whatever they need. */
export const TOKEN_EXPIRED_EVENT = 'auth:token-expired'
export const TAG_HISTORY_CHANGED_EVENT = 'tags:history-changed'

export type ApiWindowEvent = typeof TOKEN_EXPIRED_EVENT | typeof TAG_HISTORY_CHANGED_EVENT

/** Subscribes to one of the events; returns the unsubscribe function. */
export function onApiWindowEvent(name: ApiWindowEvent, listener: () => void): () => void {
  window.addEventListener(name, listener)
  return () => window.removeEventListener(name, listener)
}
