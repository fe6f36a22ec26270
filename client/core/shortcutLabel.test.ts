import { describe, expect, it } from 'vitest'
import { shortcutLabel } from './shortcutLabel'

describe('a shortcut as this keyboard writes it', () => {
  it.each([
    ['MacIntel', '⌘K'],
    ['iPad', '⌘K'],
    ['Linux x86_64', 'Ctrl+K'],
    ['Win32', 'Ctrl+K'],
    ['', 'Ctrl+K'],
  ])('on %j the search key reads %s', (platform, label) => {
    expect(shortcutLabel('K', platform)).toBe(label)
  })
})
