/**
 * Installs the desktop adapter when the client runs inside the desktop shell: called first thing
 * in the main script, before the router reads the address.
 */
import { PUBLIC_WEB_ORIGIN } from '@/core/api/serviceHost'
import { DESKTOP_BRIDGE_KEY, leavePublicStartPage, runsInDesktopShell } from '@/core/desktopStart'
import { installDesktopAdapter } from './adapter'
import { shellOperations, type DesktopBridge } from './shellOperations'

export function installDesktop(win: Window & typeof globalThis = window): boolean {
  if (!runsInDesktopShell(win)) return false
  leavePublicStartPage(win)
  win.document.documentElement.setAttribute(
    'data-platform',
    /mac/i.test(win.navigator.platform ?? '') ? 'macos' : 'windows',
  )
  const bridge = (win as unknown as Record<string, DesktopBridge>)[DESKTOP_BRIDGE_KEY]
  // The sanitiser loads with the first document, not with the first page.
  const clean = async (html: string) => (await import('./cleanDocument')).cleanDocumentHtml(html, win)
  installDesktopAdapter(shellOperations(bridge, clean), { publicOrigin: PUBLIC_WEB_ORIGIN, win })
  return true
}
