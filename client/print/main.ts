import { applyInitialTheme } from '@/core/theme/themeService'
import '@/core/styles/base.css'
import '@/core/styles/themes.css'

// The document page proper arrives with the document windows; until then it says so plainly.
applyInitialTheme()
const root = document.getElementById('document')
if (root) {
  root.className = 'vm-card'
  root.style.cssText = 'margin:24px;padding:24px'
  root.textContent = '文档窗口暂未开放。'
}
