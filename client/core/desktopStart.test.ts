import { afterEach, describe, expect, it } from 'vitest'
import { DESKTOP_BRIDGE_KEY, leavePublicStartPage } from './desktopStart'

const pageWindow = window as unknown as Record<string, unknown>

afterEach(() => {
  delete pageWindow[DESKTOP_BRIDGE_KEY]
  window.history.replaceState(null, '', '/')
})

describe('the first address of a page', () => {
  it.each([
    ['the public start page in the desktop shell opens sign-in', true, '/', '/login'],
    ['another page in the desktop shell stays', true, '/todo', '/todo'],
    ['the public start page in a browser stays', false, '/', '/'],
  ])('%s', (_name, inShell, path, expected) => {
    if (inShell) pageWindow[DESKTOP_BRIDGE_KEY] = Object.freeze({ invoke: () => Promise.resolve(null) })
    window.history.replaceState(null, '', path)
    const entries = window.history.length
    leavePublicStartPage()
    expect(window.location.pathname).toBe(expected)
    // Replaced, not navigated: going back never shows the start page.
    expect(window.history.length).toBe(entries)
  })
})
