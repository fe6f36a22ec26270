import { describe, expect, it } from 'vitest'
import { placeUserMenu } from './userMenuPosition'

const button = { top: 700, bottom: 740, left: 12, right: 212 }

describe('user menu placement', () => {
  it.each([
    [
      'expanded sidebar: at the button left edge',
      false,
      { width: 1280, height: 800 },
      300,
      { top: 390, left: 12, width: 268 },
    ],
    [
      'collapsed sidebar: 10 px right of the button',
      true,
      { width: 1280, height: 800 },
      300,
      { top: 390, left: 222, width: 268 },
    ],
    [
      'unmeasured height counts as 610 px and stays 12 px inside',
      false,
      { width: 1280, height: 800 },
      null,
      { top: 80, left: 12, width: 268 },
    ],
    [
      'narrow window: width less 24 px, kept inside',
      true,
      { width: 200, height: 800 },
      300,
      { top: 390, left: 12, width: 176 },
    ],
  ])('%s', (_name, collapsed, viewport, height, expected) => {
    expect(placeUserMenu(button, viewport, collapsed, height)).toEqual(expected)
  })
})
