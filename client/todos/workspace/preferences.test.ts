import { beforeEach, describe, expect, it } from 'vitest'
import { BOARD_THEME_KEY, DEFAULT_VIEW_KEY, readBoardTheme, readDefaultView } from './preferences'

describe('stored workspace preferences', () => {
  beforeEach(() => localStorage.clear())

  it.each([
    [null, 'today', null],
    ['week', 'week', 'week'],
    ['calendar', 'week', 'week'],
    ['board', 'today', 'board'],
  ])('default view %s reads as %s and is stored as %s', (stored, expected, after) => {
    if (stored !== null) localStorage.setItem(DEFAULT_VIEW_KEY, stored)
    expect(readDefaultView()).toBe(expected)
    expect(localStorage.getItem(DEFAULT_VIEW_KEY)).toBe(after)
  })

  it.each([
    [null, 'default', null],
    ['deep-blue', 'deep-blue', 'deep-blue'],
    ['neon', 'default', 'default'],
  ])('board theme %s reads as %s and is stored as %s', (stored, expected, after) => {
    if (stored !== null) localStorage.setItem(BOARD_THEME_KEY, stored)
    expect(readBoardTheme()).toBe(expected)
    expect(localStorage.getItem(BOARD_THEME_KEY)).toBe(after)
  })
})
