#!/usr/bin/env python3
"""Writes the Markdown pipeline benchmark corpus into corpus/ (run from this folder).

Realistic answers are assembled from hand-written sections (English and Chinese prose, lists,
a table, code blocks, inline and display formulas) until they reach their size; the pathological
files stress nesting, emphasis runs, long table rows and unmatched formula delimiters.
"""
import os

SECTIONS = [
"""## {n}. Overview of the gradient method

Gradient descent minimises a differentiable function by repeatedly stepping against its gradient. With a learning rate \\(\\eta > 0\\), each step updates the parameters as \\(\\theta_{{t+1}} = \\theta_t - \\eta \\nabla f(\\theta_t)\\). When *f* is convex and its gradient is **Lipschitz continuous** with constant \\(L\\), a step size of \\(1/L\\) guarantees that the objective never increases.

$$
f(\\theta_{{t+1}}) \\le f(\\theta_t) - \\frac{{1}}{{2L}} \\lVert \\nabla f(\\theta_t) \\rVert^2
$$

In practice the learning rate is tuned on a validation set, and a schedule lowers it as training proceeds.
""",
"""### {n}.1 梯度下降的直观理解

梯度下降可以理解为在山谷中寻找最低点：每一步都沿着当前最陡峭的下坡方向前进。学习率决定了步子的大小——步子太大会在谷底来回震荡，步子太小则收敛得非常缓慢。对于凸函数，只要学习率满足 \\(\\eta \\le 1/L\\)，算法就能保证收敛到全局最优解。

在实际应用中，我们通常会使用**小批量随机梯度下降**，即每次只用一部分样本估计梯度。这样做既降低了计算成本，又引入了一定的噪声，有助于跳出鞍点。
""",
"""### {n}.2 Key points

- **Learning rate:** the single most important setting; start with \\(10^{{-3}}\\) for Adam.
- **Batch size:** larger batches give smoother gradients but need more memory.
- **Momentum:** accumulates past gradients, \\(v_t = \\beta v_{{t-1}} + (1-\\beta) g_t\\).
  - Typical values of \\(\\beta\\) lie between 0.9 and 0.99.
  - Nesterov momentum evaluates the gradient at the look-ahead point.
- *Weight decay* adds \\(\\lambda \\lVert \\theta \\rVert^2\\) to the loss and keeps weights small.

1. Normalise the inputs.
2. Initialise the weights with a scaled random distribution.
3. Monitor the validation loss and stop early when it rises.
""",
"""### {n}.3 优化器对比

| 优化器 | 学习率 | 收敛速度 | 内存开销 | 适用场景 |
|:-------|------:|:-------:|--------|---------|
| SGD | 0.1 | 慢 | 低 | 大规模图像分类 |
| SGD + Momentum | 0.01 | 中 | 低 | 卷积网络 |
| Adam | 0.001 | 快 | 高 | 自然语言处理 |
| AdamW | 0.0003 | 快 | 高 | Transformer 预训练 |
| RMSProp | 0.001 | 中 | 中 | 循环神经网络 |
""",
"""### {n}.4 A minimal implementation

```python
import numpy as np

def gradient_descent(grad, theta, lr=0.01, steps=1000, tol=1e-8):
    \"\"\"Run plain gradient descent and return the final parameters.\"\"\"
    for step in range(steps):
        g = grad(theta)
        if np.linalg.norm(g) < tol:
            break
        theta = theta - lr * g
    return theta

# Minimise f(x) = (x - 3)^2
print(gradient_descent(lambda x: 2 * (x - 3), np.array([0.0])))
```

The same loop in C++ reads:

```cpp
template <typename Grad>
std::vector<double> descend(Grad grad, std::vector<double> theta, double lr, int steps) {{
    for (int i = 0; i < steps; ++i) {{
        const auto g = grad(theta);
        for (size_t k = 0; k < theta.size(); ++k)
            theta[k] -= lr * g[k];
    }}
    return theta;
}}
```
""",
"""### {n}.5 收敛性分析

设目标函数 \\(f\\) 为 \\(\\mu\\)-强凸且梯度 \\(L\\)-Lipschitz 连续，则梯度下降满足线性收敛：

\\[
\\lVert \\theta_t - \\theta^* \\rVert^2 \\le \\left(1 - \\frac{{\\mu}}{{L}}\\right)^t \\lVert \\theta_0 - \\theta^* \\rVert^2
\\]

其中 \\(\\kappa = L/\\mu\\) 称为**条件数**。条件数越大，收敛越慢；这也是为什么*预处理*（preconditioning）和自适应方法在病态问题上表现更好。需要注意的是，对于非凸问题，我们只能保证收敛到驻点，即 \\(\\nabla f(\\theta) = 0\\) 的点。

> **提示：** 如果损失曲线出现剧烈震荡，首先尝试把学习率减半。
> 如果仍然不稳定，再检查数据是否已经归一化。
""",
"""### {n}.6 Summary

To sum up, the choice of optimiser matters less than a well-tuned learning rate. Adam is a robust default; ~~plain SGD is obsolete~~ SGD with momentum often generalises better on vision tasks. See [the original paper](https://arxiv.org/abs/1412.6980 "Adam") for details, and remember that `lr` and `batch_size` interact: doubling the batch usually allows a larger step.

- [x] Normalise inputs
- [ ] Tune the learning rate
- [ ] Add a schedule

---
""",
]

SHORT = """## Learning rate

The update is \\(\\theta_{t+1} = \\theta_t - \\eta g_t\\); keep **\\(\\eta\\) small** at first.

A good learning rate is the largest one that still lets the loss fall steadily. When the loss curve jumps up and down, halve the rate; when it barely moves after many steps, double it. Warm-up over the first few hundred steps protects the early training from large, noisy gradients.

学习率过大会导致*震荡*，过小则收敛缓慢。实践中常用的做法是先进行短暂的预热，再按照余弦曲线逐步衰减，这样既能快速下降，又能在后期稳定收敛。

- Start with `lr = 1e-3`
- 每个 epoch 后检查验证损失
- Lower the rate by a factor of ten when the validation loss stops improving for three epochs
- 使用梯度裁剪，防止梯度爆炸

| 优化器 | lr |
|---|---:|
| Adam | 0.001 |

```python
theta -= lr * grad(theta)
```

$$
\\eta_t = \\frac{\\eta_0}{\\sqrt{t}}
$$
"""

def answer(target):
    if target <= 1024:
        return SHORT.encode("utf-8")
    parts, n, size = [], 1, 0
    while size < target:
        for section in SECTIONS:
            text = section.format(n=n) + "\n"
            parts.append(text)
            size += len(text.encode("utf-8"))
            if size >= target:
                break
        n += 1
    data = "".join(parts).encode("utf-8")
    # Cut at a line boundary close to the target, as a real answer would end.
    cut = data.rfind(b"\n", 0, target)
    return data[: cut + 1] if cut > target // 2 else data

def write(name, data):
    with open(os.path.join("corpus", name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))

os.makedirs("corpus", exist_ok=True)
for kb in (1, 4, 16, 32, 64):
    write(f"answer_{kb}k.md", answer(kb * 1024))

write("deep_quotes.md", ">" * 50000 + " deep\n")
write("deep_lists.md", "".join("  " * i + "- item\n" for i in range(300)))
write("emphasis_bomb.md", "*" * 20000 + "x" + "*" * 20000 + "\n\n" + "**a *b " * 5000 + "\n")
write("nested_emphasis.md", "".join("*" if i % 2 else "_" for i in range(20000)) + "word" +
      "".join("_" if i % 2 else "*" for i in range(20000)) + "\n")
write("long_pipe_rows.md", "| " + " | ".join(f"h{i}" for i in range(1000)) + " |\n|" + "---|" * 1000 + "\n" +
      "".join("| " + " | ".join(f"c{r}{i}" for i in range(1000)) + " |\n" for r in range(20)))
write("unmatched_math.md", ("Some text \\(x + y and more\n" * 500) + "$$\n" + ("a + b \\\\\n" * 2000) +
      "\\[ never closed\n" + "\\(" * 5000 + "\n")
