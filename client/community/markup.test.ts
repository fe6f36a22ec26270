import { describe, expect, it } from 'vitest'
import { textPieces } from './markup'

const bold = (text: string) =>
  textPieces(text)
    .filter((piece) => piece.bold)
    .map((piece) => piece.text)

describe('post text markup', () => {
  it.each([
    ['a**b**c', ['b']],
    ['**整句加粗**', ['整句加粗']],
    ['a**b **c', []],
    ['a** b**c', []],
    ['a***b**c', []],
    ['a\\**b**c', []],
    ['a**b***c', []],
    ['a**b\nc**d', []],
    ['a**b\r\nc**d', []],
    ['a**b\rc**d', []],
    ['a**b\u2028c**d', []],
    ['**x** and **y**', ['x', 'y']],
  ])('%j shows %j in bold', (text, expected) => {
    expect(bold(text)).toEqual(expected)
  })

  it('keeps every other character as plain text, markup-like or not', () => {
    const text = '<img src=x onerror=alert(1)> **强调** <b>b</b>'
    const pieces = textPieces(text)
    expect(pieces.map((piece) => piece.text).join('')).toBe('<img src=x onerror=alert(1)> 强调 <b>b</b>')
    expect(pieces.filter((piece) => piece.bold)).toEqual([{ text: '强调', bold: true }])
  })
})
