import { applyInitialTheme } from '@/core/theme/themeService'
import '@/core/styles/base.css'
import '@/core/styles/themes.css'

// The widget page proper arrives with the widget; until then it says so plainly.
applyInitialTheme()
const root = document.getElementById('widget')
if (root) {
  root.className = 'vm-card'
  root.style.cssText = 'margin:12px;padding:16px;font-size:13px'
  root.textContent = '桌面小组件暂未开放。'
}
