import { describe, expect, it } from 'vitest'
import { CARD_MIN_HEIGHT, cardDate, cardFileName, cardHeight, cardText, cardType } from './card'

// A measuring context where every character is as wide as the type is high (Chinese type).
function measuring(): CanvasRenderingContext2D {
  const ctx = { font: '54px serif' } as CanvasRenderingContext2D
  ctx.measureText = (text: string) => ({ width: [...text].length * parseInt(ctx.font, 10) }) as TextMetrics
  return ctx
}

describe('picture card', () => {
  it('reads the entry as paragraphs of text', () => {
    expect(
      cardText('<h2>标题</h2><p>第一段<br>换行</p><ul><li>一</li><li>二</li></ul><p></p><p></p><p>末段</p>'),
    ).toBe('标题\n第一段\n换行\n一\n二\n\n末段')
    expect(cardText('<p>&lt;b&gt; 不是标签</p>')).toBe('<b> 不是标签')
    expect(cardText('<p>正文</p><script>alert(1)</script><style>p { color: red }</style>')).toBe('正文')
  })

  it('is 1920 high for an empty or short entry and grows with a long one', () => {
    const ctx = measuring()
    expect(cardHeight(ctx, cardText(''))).toBe(CARD_MIN_HEIGHT)
    expect(cardHeight(ctx, '短短一句')).toBe(CARD_MIN_HEIGHT)
    // 1,000 characters at 38 px: 23 to a 908-pixel line, 44 lines of 64 px.
    const long = '字'.repeat(1000)
    expect(cardType(long)).toEqual({ size: 38, line: 64 })
    expect(cardHeight(ctx, long)).toBe(268 + 44 * 64 + 240 + 60)
  })

  it('picks the type by length and names the file by the date', () => {
    expect(cardType('字'.repeat(80)).size).toBe(54)
    expect(cardType('字'.repeat(81)).size).toBe(46)
    expect(cardType('字'.repeat(201)).size).toBe(38)
    expect(cardDate('2026-05-03')).toBe('2026年5月3日  周日')
    expect(cardFileName('2026-05-03')).toBe('栗舟_20260503.png')
  })
})
