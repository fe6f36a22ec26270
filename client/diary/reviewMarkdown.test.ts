import { describe, expect, it } from 'vitest'
import { htmlToMarkdown, markdownToHtml } from './reviewMarkdown'

describe('the review in Markdown', () => {
  it.each([
    ['a heading', '<h4>今天的收获</h4>', '#### 今天的收获'],
    [
      'bold and italic',
      '<p>最重要的是 <strong>坚持</strong> 和 <em>耐心</em></p>',
      '最重要的是 **坚持** 和 _耐心_',
    ],
    ['a list', '<ul><li><p>读完一章</p></li><li><p>跑步</p></li></ul>', '- 读完一章\n- 跑步'],
    ['an ordered list', '<ol><li><p>一</p></li><li><p>二</p></li></ol>', '1. 一\n2. 二'],
    ['a quote', '<blockquote><p>引用内容</p></blockquote>', '> 引用内容'],
    ['code', '<pre><code>let a = 1\n</code></pre>', '```\nlet a = 1\n```'],
    ['a link', '<p><a href="https://example.org/a">链接</a></p>', '[链接](https://example.org/a)'],
    ['characters Markdown would read', '<p>2*3 = 6 和 a_b</p>', '2\\*3 = 6 和 a\\_b'],
    [
      'a coloured span stays HTML',
      '<p><span style="color: #dc3545">红字</span></p>',
      '<span style="color: #dc3545">红字</span>',
    ],
  ])('%s', (_name, html, markdown) => {
    expect(htmlToMarkdown(html)).toBe(markdown)
  })

  it('keeps image containers as HTML and paragraphs apart', () => {
    const html =
      '<p>上午</p><div class="image-container" data-image-container="true"><img src="/uploads/images/a.png" alt="复盘图片" data-scale="75"></div><p>下午</p>'
    const markdown = htmlToMarkdown(html)
    expect(markdown.split('\n\n')).toHaveLength(3)
    expect(markdown).toContain('<img src="/uploads/images/a.png"')
    expect(markdownToHtml(markdown)).toContain('data-image-container="true"')
  })

  it.each([
    '<h4>标题</h4><p>第一段 <strong>加粗</strong></p><ul><li><p>一项</p></li></ul><blockquote><p>引用</p></blockquote>',
    '<p>2*3 和 <em>斜体</em></p><pre><code>x = 1</code></pre>',
  ])('comes back to the same text and structure: %s', (html) => {
    const back = markdownToHtml(htmlToMarkdown(html))
    const text = (h: string) =>
      new DOMParser().parseFromString(h, 'text/html').body.textContent?.replace(/\s+/g, '')
    expect(text(back)).toBe(text(html))
    for (const tag of ['h4', 'strong', 'em', 'li', 'blockquote', 'code']) {
      expect(back.includes(`<${tag}`)).toBe(html.includes(`<${tag}`))
    }
  })

  it('renders written Markdown sanitised', () => {
    const html = markdownToHtml('# 标题\n\n<img src=x onerror="alert(1)">\n\n**粗**')
    expect(html).toContain('<h1>标题</h1>')
    expect(html).toContain('<strong>粗</strong>')
    expect(html).not.toContain('onerror')
  })
})
