import { describe, expect, it } from 'vitest'
import { decorateLinks, htmlForArchiveReading, linkLabel } from './linkDecoration'

describe('links in read entries', () => {
  it.each([
    ['https://abc.feishu.cn/docx/AbC', '📋', '飞书文档'],
    ['https://abc.feishu.cn/sheets/1', '📋', '飞书表格'],
    ['https://abc.feishu.cn/wiki/1', '📋', '飞书知识库'],
    ['https://abc.feishu.cn/drive', '📋', '飞书'],
    ['https://www.notion.so/My-Plan-0123456789abcdef0123456789abcdef', '📝', 'My Plan'],
    ['https://www.notion.so/0123456789abcdef0123456789abcdef', '📝', 'Notion'],
    ['https://www.yuque.com/team/book/intro', '📖', '语雀 - intro'],
    ['https://www.bilibili.com/video/BV1', '🎬', 'Bilibili'],
    ['https://youtu.be/x', '▶️', 'YouTube'],
    ['https://github.com/owner/repo/issues', '💻', 'owner/repo'],
    ['https://github.com/', '💻', 'GitHub'],
    ['https://x.com/someone', '🐦', 'Twitter'],
    ['https://example.org/a', '🔗', 'example.org'],
    ['http://[bad', '🔗', '链接'],
  ])('%s is shown as %s %s', (address, icon, label) => {
    expect(linkLabel(address)).toEqual({ icon, label })
  })

  it('decorates bare addresses in text only, not inside existing links', () => {
    const html = decorateLinks(
      '<p>看 https://github.com/a/b。 和 <a href="https://example.org">https://example.org</a></p>',
    )
    expect(html).toBe(
      '<p>看 <a href="https://github.com/a/b" title="https://github.com/a/b" class="decorated-link">💻 a/b</a>。 和 <a href="https://example.org">https://example.org</a></p>',
    )
  })

  it('leaves nothing harmful after decoration', () => {
    const html = htmlForArchiveReading(
      '<p onclick="x()">https://example.org/<img src=x onerror=alert(1)></p><script>1</script>',
    )
    expect(html).not.toMatch(/onclick|onerror|<script/)
    expect(html).toContain('🔗 example.org')
  })
})
