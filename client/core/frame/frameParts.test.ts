// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { frameParts, showsAssistant } from './frameParts'
import { NAV_ENTRIES, isEntryCurrent, unreadBadge } from './navigation'

describe('frame parts by route', () => {
  it.each([
    ['home', '/', false, { sidebarFrame: false, publicFooter: false }],
    ['login', '/login', false, { sidebarFrame: false, publicFooter: false }],
    ['help', '/help', false, { sidebarFrame: false, publicFooter: false }],
    ['help', '/help', true, { sidebarFrame: true, publicFooter: false }],
    ['product-guide', '/guide', false, { sidebarFrame: true, publicFooter: true }],
    ['settings', '/settings', true, { sidebarFrame: true, publicFooter: false }],
    ['admin-login', '/admin/login', false, { sidebarFrame: false, publicFooter: false }],
    [undefined, '/no-such-page', true, { sidebarFrame: true, publicFooter: false }],
  ])('%s at %s (signed in: %s)', (name, path, signedIn, expected) => {
    expect(frameParts(name, path, signedIn)).toEqual(expected)
  })
})

describe('assistant button by route', () => {
  it.each([
    ['app', '/app', true, true, true],
    ['settings', '/settings', true, true, true],
    ['app', '/app', true, false, false],
    ['app', '/app', false, true, false],
    ['login', '/login', true, true, false],
    ['home', '/', true, true, false],
    ['admin-users', '/admin/users', true, true, false],
  ])('%s at %s (signed in: %s, on: %s) shows it: %s', (name, path, signedIn, enabled, expected) => {
    expect(showsAssistant(name, path, signedIn, enabled)).toBe(expected)
  })
})

describe('current navigation entry', () => {
  const current = (path: string) =>
    NAV_ENTRIES.filter((entry) => isEntryCurrent(entry, path)).map((entry) => entry.to)

  it.each([
    ['/app', ['/app']],
    ['/app/extra', []],
    ['/todo', ['/todo']],
    ['/todo-calendar', ['/todo']],
    ['/tags', ['/tags']],
    ['/tags-lab', ['/tags']],
    ['/settings', []],
  ])('%s marks %j', (path, expected) => {
    expect(current(path)).toEqual(expected)
  })

  it.each([
    [0, '0'],
    [99, '99'],
    [100, '99+'],
  ])('an unread count of %i shows %s', (count, badge) => {
    expect(unreadBadge(count)).toBe(badge)
  })
})
