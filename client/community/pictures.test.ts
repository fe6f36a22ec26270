import { describe, expect, it } from 'vitest'
import { pictureRefusal } from './pictures'

const file = (name: string, type: string, size = 10) => new File([new Uint8Array(size)], name, { type })

describe('pictures chosen for a post', () => {
  it.each([
    [
      'a JPEG, a PNG and a WebP',
      [file('a.jpg', 'image/jpeg'), file('b.png', 'image/png'), file('c.webp', 'image/webp')],
      null,
    ],
    ['a GIF', [file('a.gif', 'image/gif')], 'badFile'],
    ['an empty file', [file('a.png', 'image/png', 0)], 'badFile'],
    ['a file over 5 MB', [file('a.png', 'image/png', 5 * 1024 * 1024 + 1)], 'badFile'],
    ['a file of exactly 5 MB', [file('a.png', 'image/png', 5 * 1024 * 1024)], null],
  ])('%s: %s', (_label, added, expected) => {
    expect(pictureRefusal([], added)).toBe(expected)
  })

  it('refuses a sixth picture', () => {
    const five = Array.from({ length: 5 }, (_, i) => file(`${i}.png`, 'image/png'))
    expect(pictureRefusal(five.slice(0, 4), [five[4]])).toBeNull()
    expect(pictureRefusal(five, [file('6.png', 'image/png')])).toBe('tooMany')
  })
})
