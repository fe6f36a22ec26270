import { describe, expect, it } from 'vitest'
import { isSafeAddress, sanitizeHtml } from './sanitizeHtml'

describe('addresses as the browser reads them', () => {
  it.each([
    ['/\\evil.example/phish', false],
    ['\\\\evil.example/phish', false],
    ['\\/evil.example/phish', false],
    ['/\t\\evil.example/phish', false],
    [' //evil.example', false],
    ['JaVaScRiPt:alert(1)', false],
    ['java\nscript:alert(1)', false],
    ['HTTPS://velmoria.example/a', true],
    ['MailTo:someone@example.com', true],
    ['/uploads/images/a.png', true],
    ['#part', true],
  ])('%j is safe: %s', (address, safe) => {
    expect(isSafeAddress(address)).toBe(safe)
  })

  it.each([
    ['<a href="/\\evil.example/phish">x</a>', 'href'],
    ['<img src="/\\evil.example/x.png">', 'src'],
    ['<a href="\\\\evil.example/phish">x</a>', 'href'],
  ])('drops the foreign host in %s', (html, attribute) => {
    const clean = sanitizeHtml(html)
    expect(clean).not.toContain('evil')
    expect(clean).not.toContain(`${attribute}=`)
  })
})

describe('positioning in stored HTML', () => {
  it.each([
    'position:fixed;inset:0;z-index:9999',
    'POSITION: Fixed !important; top: 0',
    'position: sticky; top: 0',
    'position:-webkit-sticky',
    'position: var(--p)',
  ])('drops %s but keeps the other styles', (style) => {
    const clean = sanitizeHtml(`<div style="${style}; color: #336699">cover</div>`)
    expect(clean.toLowerCase()).not.toContain('position')
    expect(clean).toContain('color: #336699')
    expect(clean).toContain('cover')
  })

  it('keeps positioning that stays in the text', () => {
    expect(sanitizeHtml('<span style="position: relative; top: 1px">a</span>')).toContain(
      'position: relative',
    )
  })
})
