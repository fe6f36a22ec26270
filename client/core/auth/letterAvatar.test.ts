import { describe, expect, it } from 'vitest'
import { avatarLetter, avatarSource, isDefaultAvatar, letterAvatar } from './letterAvatar'
import { withDefaultTagColors } from './tagColors'

describe('letter avatar', () => {
  it.each([
    [{ email: '9lives@example.com' }, '9'],
    [{ nickname: '   ', email: 'zoe@example.com' }, 'A'],
    [{ nickname: 'Élodie' }, 'A'],
    [{ nickname: 'bob' }, 'B'],
    [{ nickname: '栗子' }, '栗'],
    [{ nickname: '', email: 'mia@example.com' }, 'M'],
    [{ email: '@nobody' }, 'A'],
    [{ nickname: '😀 smile' }, 'A'],
    [{}, 'A'],
  ])('%j shows %j', (user, letter) => {
    expect(avatarLetter(user)).toBe(letter)
  })

  it.each([
    [11, '#43e97b'],
    [8, '#667eea'],
    [undefined, '#667eea'],
    ['x', '#667eea'],
    [7, '#ffecd2'],
  ])('user id %j uses the gradient starting %s', (id, colour) => {
    const svg = decodeURIComponent(letterAvatar({ id, nickname: 'a' }).replace('data:image/svg+xml,', ''))
    expect(svg).toContain(`stop-color="${colour}"`)
    expect(svg).toContain(`id="gradient-${id ?? ''}"`.replace('gradient-undefined', 'gradient-'))
  })

  it('draws a bold white letter of size 40 centred at side/2 + 40/3', () => {
    const svg = decodeURIComponent(letterAvatar({ id: 1, nickname: 'k' }).slice('data:image/svg+xml,'.length))
    expect(svg).toMatch(/<text x="50" y="63.33\d*" text-anchor="middle" font-weight="bold" font-size="40"/)
    expect(svg).toContain('fill="#ffffff">K</text>')
  })

  it.each([
    ['', true],
    ['default', true],
    ['/avatars/default/2.png', true],
    ['data:image/svg+xml,<svg/>', true],
    ['/uploads/avatars/u1.png', false],
  ])('stored avatar %j counts as default: %s', (avatar, expected) => {
    expect(isDefaultAvatar(avatar)).toBe(expected)
  })

  it('an uploaded avatar path is resolved against the service', () => {
    expect(avatarSource({ id: 1, avatar: '/uploads/avatars/u1.png' })).toBe(
      'https://velmoria.example/uploads/avatars/u1.png',
    )
  })
})

describe('default tag colours', () => {
  it('b/x, a and c with a already coloured gives b the second and c the third colour', () => {
    expect(withDefaultTagColors(['b/x', 'a', 'c'], { a: '#000000' })).toEqual({
      a: '#000000',
      b: '#ff7f0e',
      c: '#2ca02c',
    })
  })

  it('adds nothing when every top-level tag has a colour', () => {
    expect(withDefaultTagColors(['a/b', 'a/c'], { a: '#123456' })).toBeNull()
  })

  it('wraps round the ten colours by sorted position', () => {
    const names = Array.from({ length: 12 }, (_, i) => `t${String(i).padStart(2, '0')}`)
    const colors = withDefaultTagColors(names, {})
    expect(colors?.t10).toBe('#1f77b4')
    expect(colors?.t11).toBe('#ff7f0e')
  })
})
