import { describe, expect, it } from 'vitest'
import { sanitizeHtml } from '@/core/html/sanitizeHtml'
import { countWords, hasReviewContent, htmlForReading, htmlForSaving, isBlankHtml } from './reviewHtml'

describe('review content', () => {
  it.each([
    [
      'an image alone',
      { content: '<div data-image-container="true"><img src="/uploads/images/a.png"></div>' },
      true,
    ],
    ['only a non-breaking space', { content: '<p>&nbsp;</p>' }, false],
    ['text hidden in a comment', { content: '<!-- <img src=x> --><p></p>' }, false],
    ['a word count', { content: '', wordCount: 3 }, true],
    ['a first image of a summary', { content: '', firstImage: '/uploads/images/a.png' }, true],
  ])('%s counts as content: %s', (_name, review, expected) => {
    expect(hasReviewContent({ date: '2026-05-01', ...review })).toBe(expected)
  })

  it.each([
    ['今天写了 3 pages', 6],
    ['', 0],
    ['hello  world', 2],
    ['中文mixed', 3],
  ])('"%s" has %i words', (text, words) => {
    expect(countWords(text)).toBe(words)
  })

  it('an editor holding an empty paragraph or a lone break is blank', () => {
    expect(isBlankHtml('<p></p>')).toBe(true)
    expect(isBlankHtml('<br>')).toBe(true)
    expect(isBlankHtml('<p><img src="/uploads/images/a.png"></p>')).toBe(false)
  })
})

describe('saving and reading', () => {
  it('drops white text colours in every spelling and keeps other styles', () => {
    const html =
      '<p><span style="color: #FFF">a</span><span style="color:rgba(255, 255, 255, 0.5); font-weight: bold">b</span>' +
      '<span style="COLOR: White">c</span><span style="color: #dc3545">d</span></p>'
    const saved = htmlForSaving(html)
    expect(saved).not.toMatch(/fff|255|white/i)
    expect(saved).toContain('font-weight: bold')
    expect(saved).toContain('#dc3545')
  })

  it('reading removes stored text colours except on captions and shows images once per run in the compact form', () => {
    const html =
      '<p style="color: #ffffff">text</p><div data-image-container="true"><img src="/uploads/images/a.png"></div>' +
      '<div data-image-container="true"><img src="/uploads/images/b.png"></div><p class="image-caption" style="color: red">cap</p>'
    const full = htmlForReading(html)
    expect(full).not.toContain('#ffffff')
    expect(full).toContain('color:#999')
    const compact = htmlForReading(html, true)
    expect(compact.match(/\[图片]/g)).toHaveLength(1)
    expect(compact).not.toContain('<img')
  })
})

describe('the shared sanitiser', () => {
  it.each([
    ['<img src=x onerror="alert(1)">', /onerror/],
    ['<a href="javascript:alert(1)">x</a>', /javascript/],
    ['<iframe srcdoc="<script>alert(1)</script>"></iframe>', /iframe|srcdoc/],
    ['<svg><animate onbegin="alert(1)"></animate></svg>', /svg|onbegin/],
    ['<math><mtext><table><mglyph><style><img src=x onerror=alert(1)>', /onerror/],
    ['<p style="background:url(https://evil.example/x.png)">a</p>', /url\(/],
    ['<form action="https://evil.example"><input></form>', /form|input/],
  ])('removes the danger of %s', (html, danger) => {
    expect(sanitizeHtml(html)).not.toMatch(danger)
  })

  it('keeps the editor formatting', () => {
    const html =
      '<h4>今日</h4><ul><li>x</li></ul><span data-review-highlight="true" style="background-color: #fff3cd">h</span>' +
      '<div class="image-container" data-image-container="true"><img src="/uploads/images/a.png" data-scale="75"></div>'
    const clean = sanitizeHtml(html)
    for (const kept of [
      '<h4>今日</h4>',
      '<li>x</li>',
      'data-review-highlight="true"',
      'background-color: #fff3cd',
    ]) {
      expect(clean).toContain(kept)
    }
    expect(clean).toContain('data-image-container="true"')
    expect(clean).toContain('data-scale="75"')
    expect(sanitizeHtml('<p data-evil="1" data-scale="50">x</p>')).toBe('<p data-scale="50">x</p>')
  })
})
