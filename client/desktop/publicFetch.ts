/**
 * A fetch for the service's public files (the download catalogue and the like). Inside the desktop
 * shell it goes through the shell's HTTP facility, which is not bound by the page's cross-origin
 * rules and only reaches https addresses on the service host; in a browser it is the page's own
 * fetch. Callers rely only on the fetch contract: status, headers, body and cancellation.
 */
import { DESKTOP_BRIDGE_KEY, runsInDesktopShell } from '@/core/desktopStart'
import type { DesktopBridge } from './shellOperations'

interface ShellReply {
  status: number
  statusText: string
  url: string
  headers: [string, string][]
  body: string
}

let nextRequest = 1

function aborted(): DOMException {
  return new DOMException('The operation was aborted.', 'AbortError')
}

function bytesOf(base64: string): Uint8Array<ArrayBuffer> {
  const text = atob(base64)
  const bytes = new Uint8Array(text.length)
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i)
  return bytes
}

export function shellFetch(
  bridge: DesktopBridge,
): (input: string | URL, init?: RequestInit) => Promise<Response> {
  return async (input, init = {}) => {
    const url = String(input)
    const method = (init.method ?? 'GET').toUpperCase()
    const signal = init.signal ?? undefined
    if (signal?.aborted) throw aborted()
    const headers: Record<string, string> = {}
    new Headers(init.headers).forEach((value, name) => (headers[name] = value))
    const body =
      init.body == null ? undefined : Array.from(new Uint8Array(await new Response(init.body).arrayBuffer()))
    const rid = nextRequest++
    const cancel = () => void bridge.invoke('http:fetch_cancel', { url, rid }).catch(() => undefined)
    signal?.addEventListener('abort', cancel, { once: true })
    try {
      const reply = (await bridge.invoke('http:fetch', { url, rid, method, headers, body })) as ShellReply
      if (signal?.aborted) throw aborted()
      const empty = method === 'HEAD' || [204, 205, 304].includes(reply.status)
      return new Response(empty ? null : bytesOf(reply.body), {
        status: reply.status,
        statusText: reply.statusText,
        headers: reply.headers,
      })
    } catch (error) {
      if (signal?.aborted) throw aborted()
      if (error instanceof DOMException) throw error
      // As the page's fetch reports a failed request.
      throw new TypeError(error instanceof Error ? error.message : String(error), { cause: error })
    } finally {
      signal?.removeEventListener('abort', cancel)
    }
  }
}

/** The fetch to use for the service's public files in this window. */
export function publicFetch(win: Window & typeof globalThis = window): typeof fetch {
  if (!runsInDesktopShell(win)) return (...args) => win.fetch(...args)
  const bridge = (win as unknown as Record<string, DesktopBridge>)[DESKTOP_BRIDGE_KEY]
  const viaShell = shellFetch(bridge)
  return (input, init) => viaShell(input instanceof Request ? input.url : input, init)
}
